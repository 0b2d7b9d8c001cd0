/*
 * Checks the 3D vector type and its handedness, partly at compile time and partly through tables
 * of cases run in a loop. Two notions of equality run through the tests: == accepts points closer
 * than 1e-5, while ExactlyEquals and the hash sets take no tolerance and are used where a near
 * miss must not pass. The damping tests feed each returned position and the updated velocity into
 * the next call, so an error in one step carries into the following ones.
 */
#include "engine/math/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <unordered_set>

namespace engine {
namespace {

static_assert(std::is_aggregate_v<Vector3>);
// Also proves that Cross and == work in constant expressions; a change that makes either unusable
// there stops the build.
static_assert(Vector3::Cross(Vector3::Up(), Vector3::Forward()) == Vector3{1, 0, 0});

// Up x Forward is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), which is Right; swapping the operands flips
// the sign and gives Left.
TEST(Vector3Test, AxesAreLeftHandedWithYUp) {
    EXPECT_TRUE(ExactlyEquals(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right()));
    EXPECT_TRUE(ExactlyEquals(Vector3::Cross(Vector3::Forward(), Vector3::Up()), Vector3::Left()));
    EXPECT_TRUE(ExactlyEquals(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward()));
}

struct EqualityCase {
    const char* name;
    Vector3 a, b;
    bool equal;
};

// 6e-6 on three axes is 6e-6 * sqrt(3) = 1.04e-5 apart and so unequal, while 5e-6 gives 8.7e-6 and
// is equal.
TEST(Vector3Test, EqualityToleratesDistancesBelow1e5) {
    const EqualityCase cases[] = {
        {"identical", {1, 2, 3}, {1, 2, 3}, true},
        {"9e-6 apart on one axis", {0, 0, 0}, {9e-6f, 0, 0}, true},
        {"1.1e-5 apart on one axis", {0, 0, 0}, {1.1e-5f, 0, 0}, false},
        {"1e-4 apart", {1, 2, 3}, {1, 2.0001f, 3}, false},
        // Each axis is within 1e-5 but the distance is not: the test is on the length.
        {"6e-6 on every axis", {0, 0, 0}, {6e-6f, 6e-6f, 6e-6f}, false},
        {"5e-6 on every axis", {0, 0, 0}, {5e-6f, 5e-6f, 5e-6f}, true},
    };
    for (const EqualityCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
    EXPECT_FALSE(ExactlyEquals(Vector3{0, 0, 0}, Vector3{1e-7f, 0, 0}));
}

TEST(Vector3Test, HashMatchesExactEquality) {
    // The set needs the exact comparer: tolerant equality is not transitive, so no useful hash
    // could agree with it.
    std::unordered_set<Vector3, std::hash<Vector3>, Vector3ExactEqual> set;
    set.insert({1, 2, 3});
    set.insert({0.0f, 0, 0});
    EXPECT_EQ(set.count({1, 2, 3}), 1u);
    EXPECT_EQ(set.count({-0.0f, 0, 0}), 1u);  // -0 equals +0, so it must hash the same
    // Only 1e-6 apart, so equal under ==, yet a different key here.
    EXPECT_EQ(set.count({1, 2, 3.000001f}), 0u);
}

struct NormalizeCase {
    Vector3 v, expected;
};

// The cut-off is on the length: 2e-5 still gives a unit vector, but 9e-6 and the diagonal of
// length 8.7e-6 collapse to zero instead of having rounding noise blown up to length 1.
TEST(Vector3Test, NormalizedIsUnitOrZeroForTinyVectors) {
    const NormalizeCase cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},       {{0, 0, -1e-4f}, {0, 0, -1}},
        {{2e-5f, 0, 0}, {1, 0, 0}},         {{9e-6f, 0, 0}, {0, 0, 0}},
        {{5e-6f, 5e-6f, 5e-6f}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v);
        EXPECT_EQ(c.v.Normalized(), c.expected);
        Vector3 inPlace = c.v;
        inPlace.Normalize();
        // The in-place form must give the same numbers as the copying one, not merely close ones.
        EXPECT_TRUE(ExactlyEquals(inPlace, c.v.Normalized()));
    }
}

struct AngleCase {
    const char* name;
    Vector3 from, to, axis;
    float angle, signedAngle;
};

// The expected sign is that of the cross product dotted with the axis: Forward x Right is (0, 1,
// 0), so Up and the tilted {0, 1, 1} both give +90 and Down gives -90. Opposite vectors have a
// zero cross product, which leaves no sign to take, so 180 is expected to stay positive. A zero or
// 1e-20 long input counts as having no direction and yields 0.
TEST(Vector3Test, AngleAndSignedAngle) {
    const AngleCase cases[] = {
        {"forward to right about up", Vector3::Forward(), Vector3::Right(), Vector3::Up(), 90, 90},
        {"right to forward about up", Vector3::Right(), Vector3::Forward(), Vector3::Up(), 90, -90},
        {"sign follows the axis", Vector3::Forward(), Vector3::Right(), Vector3::Down(), 90, -90},
        {"tilted axis", Vector3::Forward(), Vector3::Right(), {0, 1, 1}, 90, 90},
        {"opposite", Vector3::Forward(), Vector3::Back(), Vector3::Up(), 180, 180},
        {"opposite, axis flipped", Vector3::Up(), Vector3::Down(), Vector3::Left(), 180, 180},
        {"unnormalised", {2, 0, 0}, {3, 3, 0}, Vector3::Forward(), 45, 45},
        {"same", {1, 2, 3}, {2, 4, 6}, Vector3::Up(), 0, 0},
        {"zero from", Vector3::Zero(), Vector3::Up(), Vector3::Up(), 0, 0},
        {"zero to", Vector3::Right(), Vector3::Zero(), Vector3::Up(), 0, 0},
        {"nearly zero", {1e-20f, 0, 0}, Vector3::Up(), Vector3::Up(), 0, 0},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f);
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f);
    }
}

// With b - a = {4, 10, 4}, t = 1.5 extrapolates to a + {6, 15, 6} = {6, 25, 4}, while the clamped
// form stops at b.
TEST(Vector3Test, LerpClampsTButLerpUnclampedExtrapolates) {
    const Vector3 a{0, 10, -2}, b{4, 20, 2};
    const struct {
        float t;
        Vector3 clamped, unclamped;
    } cases[] = {
        {-0.5f, a, {-2, 5, -4}},
        {0.0f, a, a},
        {0.25f, {1, 12.5f, -1}, {1, 12.5f, -1}},
        {1.0f, b, b},
        {1.5f, b, {6, 25, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(Vector3::Lerp(a, b, c.t), c.clamped);
        EXPECT_EQ(Vector3::LerpUnclamped(a, b, c.t), c.unclamped);
    }
}

TEST(Vector3Test, MoveTowardsAndClampMagnitudeStopAtTheLimit) {
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), (Vector3{3, 0, 0}));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 6), (Vector3{0, 3, 4}));  // no overshoot
    // Already at the target: dividing by the zero distance would give NaN.
    EXPECT_EQ(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, 5), (Vector3{1, 1, 1}));
    // The length of 5 is cut to 2.5, so each component halves.
    EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 4}, 2.5f), (Vector3{0, 1.5f, 2}));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 4}, 10), (Vector3{0, 3, 4}));
}

TEST(Vector3Test, ProjectionsHandleUnnormalisedAndZeroNormals) {
    const Vector3 v{3, 4, 5};
    // (v.n / n.n) * n gives 8 / 4 * 2 = 4 on y; dividing by the squared length is what lets the
    // normal have a length other than 1.
    EXPECT_EQ(Vector3::Project(v, {0, 2, 0}), (Vector3{0, 4, 0}));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, {0, 2, 0}), (Vector3{3, 0, 5}));
    EXPECT_EQ(Vector3::Project(v, {1, 1, 0}), (Vector3{3.5f, 3.5f, 0}));
    EXPECT_TRUE(ExactlyEquals(Vector3::Project(v, Vector3::Zero()), Vector3::Zero()));
    // 1e-30 squared underflows to 0 in a float, so this normal has to count as zero although its
    // component is not.
    EXPECT_TRUE(ExactlyEquals(Vector3::Project(v, {1e-30f, 0, 0}), Vector3::Zero()));
    EXPECT_TRUE(ExactlyEquals(Vector3::ProjectOnPlane(v, Vector3::Zero()), v));
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::Up()), (Vector3{1, 1, 0}));
}

struct SmoothDampCase {
    const char* name;
    Vector3 start, target, initialVelocity;
    float smoothTime, maxSpeed;
};

// Steps at 50 Hz for ten seconds: the distance never grows, the target is never passed, and
// the spring settles on it.
TEST(Vector3Test, SmoothDampConvergesWithoutOvershoot) {
    // The third case starts at 50 units/s, enough to cover its whole 1 unit gap in a single 0.02 s
    // step, so it is the one most likely to overshoot. The last passes a smooth time of 0, which
    // must not end in a division by zero.
    const SmoothDampCase cases[] = {
        {"at rest", {0, 0, 0}, {10, -5, 2}, {}, 0.3f, Mathf::Infinity},
        {"speed limited", {0, 0, 0}, {0, 0, 10}, {}, 0.5f, 4},
        {"moving towards fast", {0, 0, 0}, {1, 0, 0}, {50, 0, 0}, 0.2f, Mathf::Infinity},
        {"tiny smooth time", {3, 3, 3}, {-3, 0, 1}, {}, 0.0f, Mathf::Infinity},
    };
    for (const SmoothDampCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 position = c.start;
        Vector3 velocity = c.initialVelocity;
        const Vector3 approach = c.target - c.start;
        float distance = approach.Magnitude();
        for (int step = 0; step < 500; ++step) {
            position =
                Vector3::SmoothDamp(position, c.target, velocity, c.smoothTime, c.maxSpeed, 0.02f);
            const float newDistance = Vector3::Distance(position, c.target);
            ASSERT_LE(newDistance, distance + 1e-5f) << "step " << step;
            // The dot product turns negative once the position lies beyond the target along the
            // original approach.
            ASSERT_GE(Vector3::Dot(approach, c.target - position), 0.0f) << "step " << step;
            distance = newDistance;
        }
        EXPECT_EQ(position, c.target);
    }
}

TEST(Vector3Test, SmoothDampRespectsMaxSpeedAndSurvivesZeroStep) {
    Vector3 velocity;
    Vector3 position;
    // The cap allows 2 * 0.02 = 0.04 units a step, so 200 steps cover at most about 8; the factor
    // 1.0001 leaves room for rounding.
    for (int step = 0; step < 200; ++step) {
        const Vector3 next = Vector3::SmoothDamp(position, {0, 0, 100}, velocity, 0.1f, 2, 0.02f);
        ASSERT_LE(Vector3::Distance(next, position), 2 * 0.02f * 1.0001f) << "step " << step;
        position = next;
    }
    EXPECT_GT(position.z, 6.0f);  // limited, but still moving at close to 2 units/s

    // A zero-length frame changes nothing, moving or at rest.
    Vector3 movingVelocity{0, 0, 3};
    // With a step of 0, working out velocity as distance over time would be 0 / 0, so position and
    // velocity must both come back unchanged.
    EXPECT_TRUE(ExactlyEquals(Vector3::SmoothDamp({1, 2, 3}, {1, 2, 9}, movingVelocity, 0.3f, 0.0f),
                              Vector3{1, 2, 3}));
    EXPECT_TRUE(ExactlyEquals(movingVelocity, Vector3{0, 0, 3}));
    Vector3 restingVelocity;
    EXPECT_TRUE(ExactlyEquals(
        Vector3::SmoothDamp({1, 2, 3}, {1, 2, 3}, restingVelocity, 0.3f, 0.0f), Vector3{1, 2, 3}));
    EXPECT_TRUE(ExactlyEquals(restingVelocity, Vector3::Zero()));
}

}  // namespace
}  // namespace engine
