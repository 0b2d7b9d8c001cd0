#pragma once

// Shared by the numeric variables and references: which right operands their operators take,
// and 32-bit integer arithmetic that wraps instead of overflowing into undefined behaviour.

#include <concepts>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace Quillfen::Variables::detail {

static_assert(sizeof(int) == 4, "the shared integers are 32-bit");

// Integers that convert to int without loss. Wider ones (and double) are left to the plain
// number the variable or reference converts to, so they never take part in the shared-value
// operators by a silent narrowing.
template <class N>
concept IntOperand = std::is_integral_v<N> && !std::same_as<N, bool> &&
                     std::numeric_limits<N>::digits <= std::numeric_limits<int>::digits;

// Every integer, float and double. Float arithmetic and comparisons are single precision, so a
// double is narrowed to a float; taking it here keeps `speed == 0.0` under the same rules (a
// missing variable, say) as `speed == 0.0f`, instead of slipping past to a plain number.
template <class N>
concept FloatOperand = (std::is_integral_v<N> && !std::same_as<N, bool>) ||
                       std::same_as<N, float> || std::same_as<N, double>;

constexpr int WrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr int WrappingSubtract(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr int WrappingMultiply(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Truncates toward zero. The one quotient that overflows (the minimum over -1) wraps back to the
// minimum; dividing by zero has no answer and throws rather than trapping.
constexpr int WrappingDivide(int a, int b) {
    if (b == 0) throw std::domain_error("integer division by zero");
    if (b == -1) return WrappingSubtract(0, a);
    return a / b;
}

}  // namespace Quillfen::Variables::detail
