/*
 * Checks the scalar helpers in Mathf: approximate comparison, rounding to int, interpolation,
 * wrapping of values and angles, and damped motion. Most tests loop over a table of inputs and
 * expected results. The SmoothDamp test instead runs a small simulation, feeding each step's
 * position and velocity into the next.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(MathfTest, EpsilonIsTheSmallestSubnormal) {
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // Half of the smallest subnormal lies midway between it and zero, and the tie rounds to zero.
    // A larger value would survive the division.
    EXPECT_EQ(Mathf::Epsilon / 2, 0.0f);
    EXPECT_NEAR(static_cast<double>(Mathf::Epsilon), 1.401298e-45, 1e-51);
}

struct ApproximatelyCase {
    float a, b;
    bool expected;
};

// Around 1e6 a gap of 0.5 passes and one of 2 fails, so the relative tolerance lies between 5e-7
// and 2e-6. Infinity minus infinity is NaN, so a test on the difference alone would fail the row
// with two equal infinities.
TEST(MathfTest, ApproximatelyIsRelativeWithATinyAbsoluteFloor) {
    const ApproximatelyCase cases[] = {
        {1, 1 + 1e-7f, true},
        {1, 1.00001f, false},
        {1e6f, 1e6f + 0.5f, true},  // the tolerance grows with the values
        {1e6f, 1e6f + 2, false},
        {-3, 3, false},
        {0, 0, true},
        {0, Mathf::Epsilon, true},
        {0, 1e-40f, false},  // near zero only a few subnormal steps count as equal
        {Mathf::Infinity, Mathf::Infinity, true},
        {Mathf::Infinity, Mathf::NegativeInfinity, false},
    };
    for (const ApproximatelyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected);
        // The swapped call checks that the order of the arguments does not matter.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected);
    }
}

struct RoundCase {
    float value;
    int rounded, floored, ceiled;
};

// Halves go to the even neighbour: 1.5 and 2.5 both give 2. At 8388609 a float has no fraction
// bits left, so adding 0.5 would itself round up to 8388610. Values beyond int's range stop at its
// limits and NaN gives 0, since a plain cast of either is undefined.
TEST(MathfTest, RoundingToIntRoundsHalvesToEvenAndSaturates) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const RoundCase cases[] = {
        {0.5f, 0, 0, 1},
        {1.5f, 2, 1, 2},
        {2.5f, 2, 2, 3},
        {-0.5f, 0, -1, 0},
        {-1.5f, -2, -2, -1},
        {-2.5f, -2, -3, -2},
        {2.4f, 2, 2, 3},
        {-2.6f, -3, -3, -2},
        {0.49999997f, 0, 0, 1},  // adding 0.5 and flooring would round this up
        {8388609.0f, 8388609, 8388609, 8388609},
        {3e9f, kMax, kMax, kMax},
        {-3e9f, kMin, kMin, kMin},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.rounded);
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.floored);
        EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceiled);
    }
    EXPECT_EQ(Mathf::Round(-3.5f), -4.0f);
    EXPECT_EQ(Mathf::Round(4.5f), 4.0f);
}

// The results are already computed when the table is built, so the text of the call is kept to
// name the failing row.
struct ScalarCase {
    const char* expression;
    float actual, expected;
};

TEST(MathfTest, InterpolationAndWrapping) {
    // InverseLerp with an empty range gives 0 instead of dividing by zero. PingPong(-1, 3) wraps
    // -1 to 5 within a period of 6, then folds it to 3 - |5 - 3| = 1. DeltaAngle reduces 630 to
    // 270 and takes the shorter way, -90, while exactly half a turn stays +180. LerpAngle does not
    // wrap its result: 350 + 0.5 * 20 = 360.
    const ScalarCase cases[] = {
        {"Lerp(2, 4, -1)", Mathf::Lerp(2, 4, -1), 2},
        {"Lerp(2, 4, 0.25)", Mathf::Lerp(2, 4, 0.25f), 2.5f},
        {"Lerp(2, 4, 3)", Mathf::Lerp(2, 4, 3), 4},
        {"LerpUnclamped(2, 4, -1)", Mathf::LerpUnclamped(2, 4, -1), 0},
        {"LerpUnclamped(2, 4, 3)", Mathf::LerpUnclamped(2, 4, 3), 8},
        {"InverseLerp(2, 4, 3.5)", Mathf::InverseLerp(2, 4, 3.5f), 0.75f},
        {"InverseLerp(4, 2, 5)", Mathf::InverseLerp(4, 2, 5), 0},
        {"InverseLerp(1, 1, 7)", Mathf::InverseLerp(1, 1, 7), 0},
        {"SmoothStep(0, 10, 0.25)", Mathf::SmoothStep(0, 10, 0.25f), 1.5625f},
        {"SmoothStep(0, 10, 2)", Mathf::SmoothStep(0, 10, 2), 10},
        {"MoveTowards(1, 5, 3)", Mathf::MoveTowards(1, 5, 3), 4},
        {"MoveTowards(1, 5, 9)", Mathf::MoveTowards(1, 5, 9), 5},
        {"MoveTowards(1, -5, 2)", Mathf::MoveTowards(1, -5, 2), -1},
        {"Repeat(7, 3)", Mathf::Repeat(7, 3), 1},
        {"Repeat(-1, 3)", Mathf::Repeat(-1, 3), 2},
        {"PingPong(4, 3)", Mathf::PingPong(4, 3), 2},
        {"PingPong(-1, 3)", Mathf::PingPong(-1, 3), 1},
        {"DeltaAngle(350, 10)", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle(10, 350)", Mathf::DeltaAngle(10, 350), -20},
        {"DeltaAngle(0, 180)", Mathf::DeltaAngle(0, 180), 180},
        {"DeltaAngle(0, 540 + 90)", Mathf::DeltaAngle(0, 630), -90},
        {"LerpAngle(350, 10, 0.5)", Mathf::LerpAngle(350, 10, 0.5f), 360},
        {"MoveTowardsAngle(350, 10, 5)", Mathf::MoveTowardsAngle(350, 10, 5), 355},
        {"MoveTowardsAngle(350, 10, 30)", Mathf::MoveTowardsAngle(350, 10, 30), 10},
        {"Sign(0)", Mathf::Sign(0), 1},
        {"Sign(-0.1)", Mathf::Sign(-0.1f), -1},
        {"Clamp(5, 0, 3)", Mathf::Clamp(5.0f, 0.0f, 3.0f), 3},
        {"Clamp01(-2)", Mathf::Clamp01(-2), 0},
    };
    for (const ScalarCase& c : cases) {
        EXPECT_NEAR(c.actual, c.expected, 1e-5f) << c.expression;
    }
}

struct SmoothDampCase {
    float start, target, initialVelocity, smoothTime, maxSpeed;
};

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    const SmoothDampCase cases[] = {
        {0, 10, 0, 0.3f, Mathf::Infinity},
        {10, -5, 0, 1.0f, Mathf::Infinity},  // falling
        {0, 10, 0, 0.2f, 3},                 // speed limited
        {0, 1, 50, 0.2f, Mathf::Infinity},   // momentum would carry it past the target
        {5, 6, 0, 0.0f, Mathf::Infinity},    // clamped to a tiny but valid smoothing time
    };
    for (const SmoothDampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
        // Multiplying by this sign lets the same two checks serve rising and falling motion.
        const float direction = Mathf::Sign(c.target - c.start);
        float position = c.start;
        // SmoothDamp updates the velocity through this variable, so it must live outside the loop;
        // resetting it would restart the motion at each step.
        float velocity = c.initialVelocity;
        // 500 steps of 0.02 make 10 time units. The row limited to speed 3 needs at least 10 / 3,
        // about 3.4, to arrive.
        for (int step = 0; step < 500; ++step) {
            const float next =
                Mathf::SmoothDamp(position, c.target, velocity, c.smoothTime, c.maxSpeed, 0.02f);
            ASSERT_GE((next - position) * direction, 0.0f) << "moved backwards at step " << step;
            ASSERT_GE((c.target - next) * direction, 0.0f) << "overshot at step " << step;
            // With a limit of 3 a step may cover 0.06; the last factor leaves room for float
            // rounding. An infinite limit makes the bound infinite too.
            ASSERT_LE(std::fabs(next - position), c.maxSpeed * 0.02f * 1.0001f);
            position = next;
        }
        EXPECT_NEAR(position, c.target, 1e-5f);
    }
    float velocity = 0;
    // Already at the target and with no speed allowed, the result must be exact and the velocity
    // must stay 0.
    EXPECT_EQ(Mathf::SmoothDamp(3, 3, velocity, 0.3f, 0.0f), 3.0f);
    EXPECT_EQ(velocity, 0.0f);
}

}  // namespace
}  // namespace engine
