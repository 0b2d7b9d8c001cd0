/*
 * Checks Color interpolation, arithmetic, conversion from bytes and the small tolerance in its
 * equality.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ColorTest, LerpClampsTButLerpUnclampedExtrapolates) {
    const Color from{0.2f, 0.4f, 0.0f, 1.0f};
    const Color to{0.6f, 0.4f, 1.0f, 0.0f};
    EXPECT_EQ(Color::Lerp(from, to, 0.5f), (Color{0.4f, 0.4f, 0.5f, 0.5f}));
    EXPECT_EQ(Color::Lerp(from, to, -1), from);
    EXPECT_EQ(Color::Lerp(from, to, 2), to);
    // Twice the way from 0.2 to 0.6 is 0.2 + 2 * 0.4 = 1.0, and alpha runs on to 1 - 2 = -1.
    EXPECT_EQ(Color::LerpUnclamped(from, to, 2), (Color{1.0f, 0.4f, 2.0f, -1.0f}));
}

TEST(ColorTest, EqualityCoversAlphaAndConversionsScaleBy255) {
    // A difference of 5e-6 still counts as equal, while the 1e-4 on the next line does not. Sums
    // are not clamped either, so two opaque colours add up to alpha 2.
    EXPECT_EQ(Color::Red(), (Color{1, 5e-6f, 0, 1}));
    EXPECT_NE(Color::Red(), (Color{1, 0, 0, 0.9999f}));  // alpha counts
    EXPECT_EQ(Color::FromRgba8(255, 0, 128, 255), (Color{1, 0, 128 / 255.0f, 1}));
    EXPECT_EQ(Color::White() * Color::Gray(), Color::Gray());
    EXPECT_EQ(Color::Red() + Color::Green() - Color::Clear(), (Color{1, 1, 0, 2}));
    EXPECT_EQ(0.5f * Color::White(), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace engine
