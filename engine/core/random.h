#pragma once

#include <cstdint>

namespace engine {

// The engine's random numbers: a small permuted congruential generator (PCG32) with conversions
// of our own, so that a seed gives the same numbers in every build and on every platform (the
// standard library's distributions are not specified that exactly).
class Random {
public:
    explicit Random(std::uint64_t seed = 0) { Seed(seed); }

    void Seed(std::uint64_t seed);
    std::uint64_t SeedValue() const { return seed_; }

    std::uint32_t NextUInt();
    // A float in [0, 1).
    float Value();
    // A float between min and max, both included.
    float Range(float min, float max);
    // An integer from min (included) to max (excluded); min when the range is empty.
    int Range(int min, int max);

private:
    std::uint64_t seed_ = 0;
    std::uint64_t state_ = 0;
};

}  // namespace engine
