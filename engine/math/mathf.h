#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace engine {

namespace math_detail {

// Below this length a vector has no usable direction, so normalising gives zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;
// Vectors and colours closer than 1e-5 compare equal (the squared distance is tested).
inline constexpr float kEqualSqrEpsilon = 1e-10f;

// +0 and -0 are the same value, so they must hash alike.
inline std::size_t HashFloat(float f) {
    const std::uint64_t bits = std::bit_cast<std::uint32_t>(f == 0.0f ? 0.0f : f);
    return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull);
}

inline std::size_t HashCombine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9E3779B9u + (seed << 6) + (seed >> 2));
}

}  // namespace math_detail

// Scalar maths on 32-bit floats, shared by the vector, rotation and colour types.
// Angles are in degrees unless a name says otherwise.
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    // The smallest positive (subnormal) float.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    // Relative comparison with an absolute floor for values near zero. Equal values always
    // match, which keeps infinities and flush-to-zero builds well-behaved.
    static bool Approximately(float a, float b) {
        const float tolerance = Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8);
        return a == b || std::fabs(b - a) < tolerance;
    }

    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value sits between a and b, clamped to [0, 1]; 0 for an empty range.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Hermite ease between from and to: zero slope at both ends.
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = t * t * (3.0f - 2.0f * t);
        return from + (to - from) * t;
    }
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }

    // Wraps t into [0, length], like fmod but always non-negative.
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // Bounces t back and forth between 0 and length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // The shortest signed turn from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }

    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Abs(float f) { return std::fabs(f); }
    static constexpr int Abs(int i) { return i < 0 ? -i : i; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // Halves go to the even neighbour, so repeated rounding does not drift upwards.
    static float Round(float f) {
        const bool half = std::fabs(f - std::trunc(f)) == 0.5f;
        return half ? 2.0f * std::round(f * 0.5f) : std::round(f);
    }
    // The *ToInt forms saturate at the int range and give 0 for NaN rather than overflowing.
    static int FloorToInt(float f) { return ToIntSaturated(std::floor(f)); }
    static int CeilToInt(float f) { return ToIntSaturated(std::ceil(f)); }
    static int RoundToInt(float f) { return ToIntSaturated(Round(f)); }

    // Critically damped spring towards target that never overshoots it. currentVelocity
    // carries the spring's state between calls; speed is limited to maxSpeed.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    // As above with no speed limit.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }

private:
    static int ToIntSaturated(float whole) {
        constexpr float kTwoPow31 = 2147483648.0f;
        if (std::isnan(whole)) return 0;
        if (whole >= kTwoPow31) return std::numeric_limits<int>::max();
        if (whole < -kTwoPow31) return std::numeric_limits<int>::min();
        return static_cast<int>(whole);
    }
};

namespace math_detail {

// One step of the critically damped spring shared by the scalar and vector SmoothDamp.
// The rational term is a cheap stand-in for exp(-omega * dt), accurate for frame-sized steps.
inline float SpringDecay(float omega, float deltaTime) {
    const float x = omega * deltaTime;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace math_detail

}  // namespace engine
