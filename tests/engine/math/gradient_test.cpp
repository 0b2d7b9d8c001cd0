/*
 * Checks how a Gradient turns a time into a colour in its Blend and Fixed modes. MakeSunset builds
 * the shared gradient, and tables of times and expected colours are run against it. Colour and
 * alpha are looked up separately, each in its own key list, and then joined in one result.
 */
#include "engine/math/gradient.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct GradientSample {
    float time;
    Color expected;
};

TEST(GradientTest, DefaultIsOpaqueWhite) {
    const Gradient gradient;
    EXPECT_EQ(gradient.Mode(), GradientMode::Blend);
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) {
        EXPECT_EQ(gradient.Evaluate(t), Color::White()) << t;
    }
}

// Colour and alpha have keys at different times, and the colour keys carry an alpha of their
// own that must be ignored.
Gradient MakeSunset(GradientMode mode) {
    Gradient gradient;
    gradient.SetKeys({{{1, 0, 0, 0.3f}, 0.8f}, {{0, 0, 0, 0.3f}, 0.2f}},  // deliberately unsorted
                     {{0, 0.5f}, {1, 1}});
    gradient.SetMode(mode);
    return gradient;
}

TEST(GradientTest, BlendInterpolatesNeighboursAndClampsOutside) {
    const Gradient gradient = MakeSunset(GradientMode::Blend);
    // At 0.65 the colour is (0.65 - 0.2) / 0.6 = 0.75 of the way to red, while alpha is (0.65 -
    // 0.5) / 0.5 = 0.3 of the way to opaque.
    const GradientSample samples[] = {
        {-1, {0, 0, 0, 0}},      {0.2f, {0, 0, 0, 0}},
        {0.5f, {0.5f, 0, 0, 0}}, {0.65f, {0.75f, 0, 0, 0.3f}},
        {0.8f, {1, 0, 0, 0.6f}}, {1, {1, 0, 0, 1}},
        {5, {1, 0, 0, 1}},
    };
    for (const GradientSample& s : samples) {
        EXPECT_EQ(gradient.Evaluate(s.time), s.expected) << "at " << s.time;
    }
}

TEST(GradientTest, FixedTakesTheFirstKeyAtOrAfterTime) {
    const Gradient gradient = MakeSunset(GradientMode::Fixed);
    // At 0.5 the next colour key is red at 0.8, but the alpha key at exactly 0.5 still applies, so
    // alpha is 0; just after it, at 0.51, alpha jumps to 1. Past the last key, that key holds.
    const GradientSample samples[] = {
        {-1, {0, 0, 0, 0}},    {0.2f, {0, 0, 0, 0}},  {0.21f, {1, 0, 0, 0}}, {0.5f, {1, 0, 0, 0}},
        {0.51f, {1, 0, 0, 1}}, {0.81f, {1, 0, 0, 1}}, {5, {1, 0, 0, 1}},
    };
    for (const GradientSample& s : samples) {
        EXPECT_EQ(gradient.Evaluate(s.time), s.expected) << "at " << s.time;
    }
}

TEST(GradientTest, KeysAreStoredSortedAndEmptyListsReadAsOpaqueWhite) {
    const Gradient sunset = MakeSunset(GradientMode::Blend);
    // ASSERT stops the test here on a wrong size, before the indexing below could read past the
    // end.
    ASSERT_EQ(sunset.ColorKeys().size(), 2u);
    EXPECT_EQ(sunset.ColorKeys()[0].time, 0.2f);
    EXPECT_EQ(sunset.AlphaKeys()[1].alpha, 1.0f);

    Gradient empty;
    empty.SetKeys({}, {});
    EXPECT_EQ(empty.Evaluate(0.5f), Color::White());
}

}  // namespace
}  // namespace engine
