/*
 * Checks the 2D vector type: tolerant equality, normalising, signed and unsigned angles, damped
 * motion and hashing. The tests share no state, and the angle cases run from a table. Exact
 * comparison is used where the tolerant == would hide a difference.
 */
#include "engine/math/vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace engine {
namespace {

TEST(Vector2Test, EqualityAndNormalisingUseTheSameTolerancesAs3D) {
    // The gap is 6e-6 * sqrt(2) = 8.5e-6, just inside the 1e-5 limit.
    EXPECT_EQ((Vector2{1, 1}), (Vector2{1 + 6e-6f, 1 - 6e-6f}));
    EXPECT_NE((Vector2{1, 1}), (Vector2{1 + 8e-6f, 1 - 8e-6f}));  // 1.13e-5 apart
    EXPECT_NE((Vector2{0, 0}), (Vector2{0, 1e-4f}));
    EXPECT_EQ((Vector2{0, -2}).Normalized(), Vector2::Down());
    // == would accept the untouched 9e-6 vector as zero, so only an exact check shows that it was
    // flushed.
    EXPECT_TRUE(ExactlyEquals((Vector2{9e-6f, 0}).Normalized(), Vector2::Zero()));
}

struct SignedAngleCase {
    const char* name;
    Vector2 from, to;
    float expected;
};

TEST(Vector2Test, SignedAngleIsPositiveCounterClockwise) {
    // {0, -3} points at -90 degrees and {2, 2} at 45, hence 135; exactly opposite vectors must
    // give +180, not -180.
    const SignedAngleCase cases[] = {
        {"right to up", Vector2::Right(), Vector2::Up(), 90},
        {"up to right", Vector2::Up(), Vector2::Right(), -90},
        {"opposite", Vector2::Left(), Vector2::Right(), 180},
        {"unnormalised", {0, -3}, {2, 2}, 135},
        {"zero", Vector2::Zero(), Vector2::Up(), 0},
    };
    for (const SignedAngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Vector2::SignedAngle(c.from, c.to), c.expected, 1e-3f);
        EXPECT_NEAR(Vector2::Angle(c.from, c.to), std::fabs(c.expected), 1e-3f);
    }
}

TEST(Vector2Test, SmoothDampSettlesWithoutOvershoot) {
    Vector2 position{-4, 8};
    Vector2 velocity;
    const Vector2 target{2, 0};
    for (int step = 0; step < 500; ++step) {
        position = Vector2::SmoothDamp(position, target, velocity, 0.25f, 0.02f);
        // Each axis starts on one side of its target, so crossing over on either one fails.
        ASSERT_LE(position.x, target.x) << "step " << step;
        ASSERT_GE(position.y, target.y) << "step " << step;
    }
    EXPECT_EQ(position, target);
}

TEST(Vector2Test, HashMatchesExactEquality) {
    std::unordered_set<Vector2, std::hash<Vector2>, Vector2ExactEqual> set{{1, 2}, {0, 0}};
    EXPECT_EQ(set.count({1, 2}), 1u);
    EXPECT_EQ(set.count({-0.0f, -0.0f}), 1u);
    EXPECT_EQ(set.count({2, 1}), 0u);
}

}  // namespace
}  // namespace engine
