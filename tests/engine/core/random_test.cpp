/*
 * Checks a seeded number generator in two ways: exact sequences for given seeds, and limits on the
 * values that thousands of draws produce. Fixed seeds make each run draw the same numbers, so the
 * statistical limits cannot fail by chance.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using engine::Random;

TEST(RandomTest, ASeedGivesTheSameNumbersEveryTimeAndOtherSeedsOthers) {
    Random a(42), b(42), c(43);
    bool allSame = true;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t fromA = a.NextUInt();
        EXPECT_EQ(fromA, b.NextUInt());
        // One differing draw among the hundred is enough, since two seeds may well agree on a
        // single number.
        allSame = allSame && fromA == c.NextUInt();
    }
    EXPECT_FALSE(allSame);
    a.Seed(42);
    Random fresh(42);
    EXPECT_EQ(a.NextUInt(), fresh.NextUInt()) << "seeding again starts the sequence over";
    // Pinned, so that a change of the generator (which changes every seeded game) is noticed.
    EXPECT_EQ(Random(0).NextUInt(), 0xe823a24eu);
}

TEST(RandomTest, RangesStayInsideTheirEnds) {
    Random random(7);
    for (int i = 0; i < 10000; ++i) {
        const float unit = random.Value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LT(unit, 1.0f);
        const float between = random.Range(-2.0f, 3.0f);
        ASSERT_GE(between, -2.0f);
        // The float range may return its upper end, while the integer range below must stay under
        // its own.
        ASSERT_LE(between, 3.0f);
        const int index = random.Range(0, 5);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 5);
    }
    EXPECT_EQ(random.Range(3, 3), 3) << "an empty integer range gives its start";
    EXPECT_EQ(random.Range(3, 1), 3);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, EveryIntegerOfARangeComesUpAboutEquallyOften) {
    Random random(11);
    std::array<int, 6> counts{};
    constexpr int kDraws = 60000;
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<std::size_t>(random.Range(-3, 3) + 3)];
    // Six values share 60000 draws, so each should come up about 10000 times, give or take 1000.
    for (int count : counts) EXPECT_NEAR(count, kDraws / 6, kDraws / 60);
    // The float range reaches both of its ends' neighbourhoods.
    float low = 1, high = 0;
    for (int i = 0; i < kDraws; ++i) {
        const float v = random.Range(0.0f, 1.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 0.001f);
    EXPECT_GT(high, 0.999f);
}

}  // namespace
