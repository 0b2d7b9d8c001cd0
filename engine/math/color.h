/*
 * Provides colour arithmetic as small constexpr functions that work on all four channels, alpha
 * included. The free operators do the work, and the compound assignments and both interpolations
 * are built from them. Results are not clamped, so sums and products can leave [0, 1].
 */
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/math/mathf.h"

namespace engine {

// A linear RGBA colour with float channels, nominally in [0, 1].
struct Color {
    // A default colour is fully transparent black, the same as Clear(), not opaque black.
    float r = 0, g = 0, b = 0, a = 0;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 1, 0, 1}; }
    static constexpr Color Cyan() { return {0, 1, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // 8-bit channels as authored in palettes and image files: 255 maps to 1.
    static constexpr Color FromRgba8(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8,
                                     std::uint8_t a8) {
        // Multiplying by the reciprocal spreads the 256 steps evenly over the range; 128, for
        // example, becomes about 0.502. No gamma conversion is applied to the stored values.
        constexpr float kScale = 1.0f / 255.0f;
        return {r8 * kScale, g8 * kScale, b8 * kScale, a8 * kScale};
    }

    // These members are only declared here because their bodies use the free operators, which are
    // declared after the struct.
    static constexpr Color Lerp(Color from, Color to, float t);
    static constexpr Color LerpUnclamped(Color from, Color to, float t);

    constexpr Color& operator+=(Color o);
    constexpr Color& operator-=(Color o);
    constexpr Color& operator*=(Color o);
    constexpr Color& operator*=(float s);
    constexpr Color& operator/=(float s);
};

constexpr Color operator+(Color p, Color q) {
    return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a};
}
constexpr Color operator-(Color p, Color q) {
    return {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a};
}
// Channel by channel, as when tinting one colour by another.
constexpr Color operator*(Color p, Color q) {
    return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a};
}
// Alpha is scaled too: halving opaque white gives (0.5, 0.5, 0.5, 0.5), so restore alpha
// afterwards to dim a colour without fading it.
constexpr Color operator*(Color c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, Color c) {
    return c * s;
}
constexpr Color operator/(Color c, float s) {
    return {c.r / s, c.g / s, c.b / s, c.a / s};
}

// Tolerant, over all four channels: colours less than 1e-5 apart are equal.
constexpr bool operator==(Color p, Color q) {
    // Compares the squared distance with the squared tolerance, which avoids a square root.
    // Closeness does not chain: p may equal q and q equal s while p and s differ.
    const Color d = p - q;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < math_detail::kEqualSqrEpsilon;
}
// For callers that must notice even the smallest change, which the tolerant operator== would hide.
constexpr bool ExactlyEquals(Color p, Color q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

std::ostream& operator<<(std::ostream& os, Color c);

constexpr Color Color::Lerp(Color from, Color to, float t) {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}
// With t outside [0, 1] this extrapolates: a channel going from 0 to 1 reads 1.5 at t = 1.5.
constexpr Color Color::LerpUnclamped(Color from, Color to, float t) {
    return from + (to - from) * t;
}

constexpr Color& Color::operator+=(Color o) {
    return *this = *this + o;
}
constexpr Color& Color::operator-=(Color o) {
    return *this = *this - o;
}
constexpr Color& Color::operator*=(Color o) {
    return *this = *this * o;
}
constexpr Color& Color::operator*=(float s) {
    return *this = *this * s;
}
constexpr Color& Color::operator/=(float s) {
    return *this = *this / s;
}

}  // namespace engine
