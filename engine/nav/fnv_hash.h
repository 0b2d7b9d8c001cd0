#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace engine {

// FNV-1a, 64 bits: the checksums of navigation data and of the geometry it was built from.
class FnvHash {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
    }
    void Float(float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        Bytes(&bits, sizeof bits);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace engine
