/*
 * Checks Quaternion construction, products, conversion to and from angles, look and from-to
 * rotations, and interpolation. Three helpers serve the tests: SameRotation ignores the sign of a
 * quaternion, IsUnit checks its length and Negated flips its sign. Plain EXPECT_EQ on quaternions
 * does tell q from -q, so the choice between it and SameRotation decides whether a test also fixes
 * the sign. Vectors turned by a rotation show its axis order and handedness.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// q and -q are one rotation: compare rotations by the angle between them, not by sign.
testing::AssertionResult SameRotation(Quaternion a, Quaternion b) {
    const float angle = Quaternion::Angle(a, b);
    if (angle < 0.01f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " and " << b << " differ by " << angle << " deg";
}

testing::AssertionResult IsUnit(Quaternion q) {
    // The dot product of a quaternion with itself is its squared length.
    const float length = std::sqrt(Quaternion::Dot(q, q));
    if (std::fabs(length - 1.0f) < 1e-5f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << q << " has length " << length;
}

Quaternion Negated(Quaternion q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

// A default quaternion is all zeros and not the identity, so code that needs "no rotation" has to
// ask for Identity().
TEST(QuaternionTest, DefaultIsZeroAndEqualityKeepsSign) {
    EXPECT_TRUE(ExactlyEquals(Quaternion{}, Quaternion{0, 0, 0, 0}));
    EXPECT_TRUE(ExactlyEquals(Quaternion::Identity(), Quaternion{0, 0, 0, 1}));
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q, q);
    EXPECT_NE(q, Negated(q));
    EXPECT_TRUE(SameRotation(q, Negated(q)));
}

TEST(QuaternionTest, ProductAppliesTheRightOperandFirst) {
    const Quaternion yaw = Quaternion::AngleAxis(90, Vector3::Up());
    const Quaternion pitch = Quaternion::AngleAxis(90, Vector3::Right());
    // Pitch takes up to forward, then yaw takes forward to right. In the other order yaw leaves up
    // where it is, and pitch then takes it to forward.
    EXPECT_EQ((yaw * pitch) * Vector3::Up(), Vector3::Right());
    EXPECT_EQ((pitch * yaw) * Vector3::Up(), Vector3::Forward());
    EXPECT_EQ((yaw * pitch) * Vector3::Up(), yaw * (pitch * Vector3::Up()));
}

struct RotateCase {
    const char* name;
    Quaternion rotation;
    Vector3 input, expected;
};

TEST(QuaternionTest, EulerAndAngleAxisRotateVectors) {
    // Euler applies roll about z first, then pitch about x, then yaw about y. With all three at
    // 90, right goes to up, then to forward, then back to right. An axis of any length is
    // accepted, and a zero axis gives no turn.
    const RotateCase cases[] = {
        {"yaw 90", Quaternion::Euler(0, 90, 0), Vector3::Forward(), Vector3::Right()},
        {"pitch 90", Quaternion::Euler(90, 0, 0), Vector3::Forward(), Vector3::Down()},
        {"roll 90", Quaternion::Euler(0, 0, 90), Vector3::Up(), Vector3::Left()},
        // Each of these would land elsewhere if the axes were applied in another order.
        {"roll then yaw", Quaternion::Euler(0, 90, 90), Vector3::Up(), Vector3::Forward()},
        {"roll then pitch", Quaternion::Euler(90, 0, 90), Vector3::Up(), Vector3::Left()},
        {"roll, pitch, yaw", Quaternion::Euler({90, 90, 90}), Vector3::Right(), Vector3::Right()},
        {"about up", Quaternion::AngleAxis(90, Vector3::Up()), Vector3::Forward(),
         Vector3::Right()},
        {"about right", Quaternion::AngleAxis(90, Vector3::Right()), Vector3::Forward(),
         Vector3::Down()},
        {"negative about long axis", Quaternion::AngleAxis(-90, {0, 5, 0}), Vector3::Forward(),
         Vector3::Left()},
        {"half turn", Quaternion::AngleAxis(180, Vector3::Up()), {1, 2, 3}, {-1, 2, -3}},
        {"zero axis", Quaternion::AngleAxis(90, Vector3::Zero()), {1, 2, 3}, {1, 2, 3}},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsUnit(c.rotation));
        EXPECT_EQ(c.rotation * c.input, c.expected);
    }
}

// The equality here includes the sign. A yaw of 400 has a half angle of 200 degrees and one of 40
// a half angle of 20, the same rotation with opposite signs, so Euler must not reduce its angles
// first.
TEST(QuaternionTest, EulerComposesYawPitchRoll) {
    const Vector3 cases[] = {{30, -60, 145}, {10, 20, 30}, {-80, 400, -10}, {90, 90, 90}};
    for (const Vector3& e : cases) {
        SCOPED_TRACE(testing::Message() << e);
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::Up()) *
                                    Quaternion::AngleAxis(e.x, Vector3::Right()) *
                                    Quaternion::AngleAxis(e.z, Vector3::Forward());
        EXPECT_EQ(Quaternion::Euler(e), composed);
    }
}

struct EulerRoundTripCase {
    Vector3 input;
    bool canonical;  // input is already the decomposition EulerAngles should return
    Vector3 expected;
};

TEST(QuaternionTest, EulerAnglesRoundTripIncludingGimbalLock) {
    // At a pitch of 90, yaw and roll turn about the same line and only yaw minus roll matters:
    // (90, 30, 40) is the same rotation as (90, 350, 0). Such rows have no single right answer and
    // are marked false. Pitch of 120 is canonical as 60 with yaw and roll both turned by 180.
    const EulerRoundTripCase cases[] = {
        {{30, 45, 60}, true, {30, 45, 60}},
        {{-30, 200, 10}, true, {330, 200, 10}},
        {{0, 0, 0}, true, {0, 0, 0}},
        {{0, 0, -1e-6f}, true, {0, 0, 0}},  // must wrap to 0, not to 360
        {{120, 0, 0}, true, {60, 180, 180}},
        {{89.99f, 20, 30}, true, {89.99f, 20, 30}},
        {{90, 30, 0}, false, {}},
        {{90, 30, 40}, false, {}},
        {{-90, 10, 20}, false, {}},
        {{270, -45, 170}, false, {}},
    };
    for (const EulerRoundTripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input);
        const Quaternion q = Quaternion::Euler(c.input);
        const Vector3 angles = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Each angle must lie in [0, 360), also in the rows without an expected decomposition.
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
            if (c.canonical) {
                // The difference is taken around the circle, so 359.999 counts as close to 0.
                EXPECT_NEAR(Mathf::DeltaAngle(angles[i], c.expected[i]), 0, 0.01f);
            }
        }
        // Whatever angles came back, they must rebuild the rotation; for the gimbal-locked rows
        // this is the main check.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(angles), q)) << angles;
    }
}

// The sign must survive as well. A 300 degree turn has w = cos(150), which is negative; reporting
// it as 60 degrees about the opposite axis would give back the negated quaternion. The negated
// identity therefore needs the full 360 degrees.
TEST(QuaternionTest, ToAngleAxisGivesBackTheSameQuaternion) {
    const Quaternion cases[] = {
        Quaternion::Identity(),
        Quaternion::AngleAxis(30, {1, 2, 3}),
        Quaternion::AngleAxis(300, Vector3::Down()),  // w < 0
        Quaternion::AngleAxis(0.001f, Vector3::Right()),
        Negated(Quaternion::Identity()),
    };
    for (const Quaternion& q : cases) {
        SCOPED_TRACE(testing::Message() << q);
        // Starting from -1 makes the range check below fail if the call leaves the angle unset.
        float angle = -1;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        EXPECT_GE(angle, 0.0f);
        EXPECT_LE(angle, 360.0f);
        // Even the identity, which has no axis of its own, must report one of unit length.
        EXPECT_NEAR(axis.Magnitude(), 1, 1e-5f);
        EXPECT_EQ(Quaternion::AngleAxis(angle, axis), q);
    }
}

struct LookCase {
    const char* name;
    Vector3 forward, up;
    Vector3 expectedUp;  // zero when forward is parallel to up and any perpendicular will do
};

TEST(QuaternionTest, LookRotationFacesForwardWithUpAsCloseAsPossible) {
    // Half the square root of 2, about 0.7071: the components of a unit vector at 45 degrees.
    const float h = std::sqrt(0.5f);
    // The up that results is the given one with its part along forward removed: for (0, 3, 0.5)
    // and forward z, that leaves (0, 3, 0), which normalises to up. Zero in the last column means
    // only perpendicularity is checked, as for the row whose up is zero.
    const LookCase cases[] = {
        {"level right", Vector3::Right(), Vector3::Up(), Vector3::Up()},
        {"level back", Vector3::Back(), Vector3::Up(), Vector3::Up()},
        {"climbing", {1, 1, 0}, Vector3::Up(), {-h, h, 0}},
        {"rolled by up", Vector3::Forward(), Vector3::Right(), Vector3::Right()},
        {"unnormalised, slanted up", {0, 0, 7}, {0, 3, 0.5f}, Vector3::Up()},
        {"straight up", Vector3::Up(), Vector3::Up(), {}},
        {"straight down", {0, -4, 0}, Vector3::Up(), {}},
        {"zero up", {1, 0, 1}, Vector3::Zero(), {}},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_TRUE(IsUnit(q));
        EXPECT_EQ(q * Vector3::Forward(), c.forward.Normalized());
        const Vector3 up = q * Vector3::Up();
        // This holds for every row, including those that leave the exact up open.
        EXPECT_NEAR(Vector3::Dot(up, c.forward.Normalized()), 0, 1e-5f);
        if (!ExactlyEquals(c.expectedUp, Vector3::Zero())) {
            EXPECT_EQ(up, c.expectedUp);
        }
    }
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0)));
    // The length of forward must not matter, even where forward is parallel to up.
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation({0, 9, 0}), Quaternion::LookRotation(Vector3::Up())));
    // A zero forward gives no direction to face, and the result is the identity.
    EXPECT_TRUE(ExactlyEquals(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity()));
}

struct FromToCase {
    const char* name;
    Vector3 from, to;
};

// For opposite vectors the cross product is zero and gives no axis, so those rows need some
// perpendicular axis and a half turn about it.
TEST(QuaternionTest, FromToRotationIsTheSmallestTurn) {
    const FromToCase cases[] = {
        {"quarter turn", Vector3::Forward(), Vector3::Right()},
        {"unnormalised", {0, 3, 0}, {1, 1, 0}},
        {"same", Vector3::Forward(), Vector3::Forward()},
        {"parallel, different lengths", {1, 2, 3}, {2, 4, 6}},
        {"opposite level", Vector3::Forward(), Vector3::Back()},
        {"opposite vertical", Vector3::Up(), Vector3::Down()},
        {"opposite diagonal", {1, 1, 1}, {-2, -2, -2}},
    };
    for (const FromToCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(IsUnit(q));
        EXPECT_EQ(q * c.from.Normalized(), c.to.Normalized());
        // Landing on the target is not enough, as an extra spin about it would go unnoticed above.
        // The total turn must equal the angle between the vectors, 45 degrees for (0, 3, 0) and
        // (1, 1, 0).
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to),
                    0.01f);
        // The turn's axis is perpendicular to from, even when from and to leave it open.
        float angle = 0;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        // For a turn this close to zero the axis is arbitrary, so it is not checked.
        if (angle > 0.01f) {
            EXPECT_NEAR(Vector3::Dot(axis, c.from.Normalized()), 0, 1e-5f);
        }
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Forward(), Vector3::Right()),
              Quaternion::AngleAxis(90, Vector3::Up()));
    EXPECT_TRUE(ExactlyEquals(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()),
                              Quaternion::Identity()));
}

// Slerp and Lerp clamp t to 0..1, while SlerpUnclamped carries on: t = 2 on a 90 degree turn gives
// 180.
TEST(QuaternionTest, SlerpEndpointsMidpointAndClamping) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::Up());
    EXPECT_EQ(Quaternion::Slerp(a, b, 0), a);
    EXPECT_EQ(Quaternion::Slerp(a, b, 1), b);
    EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()));
    EXPECT_EQ(Quaternion::Slerp(a, b, -1), a);
    EXPECT_EQ(Quaternion::Slerp(a, b, 2), b);
    EXPECT_EQ(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::AngleAxis(180, Vector3::Up()));
    EXPECT_EQ(Quaternion::Lerp(a, b, 2), b);
    EXPECT_TRUE(IsUnit(Quaternion::Lerp(a, b, 0.5f)));

    // A 270 degree turn is reached the short way round.
    const Quaternion longWay = Quaternion::AngleAxis(270, Vector3::Up());
    // The dot product with the identity is cos(135), below zero, so the shorter path runs to -90
    // and its midpoint is -45. SameRotation is used since either sign would be a right result.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, longWay, 0.5f),
                             Quaternion::AngleAxis(-45, Vector3::Up())));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, longWay, 0.5f),
                             Quaternion::AngleAxis(-45, Vector3::Up())));
}

// The angle covered must be proportional to t. Checking the distance to both ends also shows that
// the path does not leave the direct arc, since the two parts add up to the total.
TEST(QuaternionTest, SlerpMovesAtConstantAngularSpeed) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 100, 5);
    const float total = Quaternion::Angle(a, b);
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) {
        SCOPED_TRACE(t);
        const Quaternion q = Quaternion::Slerp(a, b, t);
        EXPECT_NEAR(Quaternion::Angle(a, q), t * total, 0.01f);
        EXPECT_NEAR(Quaternion::Angle(q, b), (1 - t) * total, 0.01f);
    }
}

TEST(QuaternionTest, AngleInverseAndRotateTowards) {
    const Quaternion turn30 = Quaternion::AngleAxis(30, {1, 2, 3});
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), turn30), 30, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(turn30, Negated(turn30)), 0, 1e-3f);
    // 270 degrees one way is 90 the other, and Angle reports the smaller.
    EXPECT_NEAR(
        Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(270, Vector3::Up())), 90,
        1e-3f);
    // The cosine of half this angle differs from 1 by about 4e-9, which a float rounds away. An
    // arc cosine of the dot product would therefore return 0 and miss the tolerance.
    EXPECT_NEAR(
        Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(0.01f, Vector3::Up())),
        0.01f, 1e-4f);

    EXPECT_EQ(Quaternion::Inverse(turn30) * turn30, Quaternion::Identity());
    // Doubling each component makes the squared length 4. Inverse has to divide by that; the
    // conjugate alone would give a product with w = 4.
    const Quaternion scaled{turn30.x * 2, turn30.y * 2, turn30.z * 2, turn30.w * 2};
    EXPECT_EQ(Quaternion::Inverse(scaled) * scaled, Quaternion::Identity());
    EXPECT_EQ(Quaternion::Normalize(scaled), turn30);
    // A zero quaternion has no direction to normalise, so the identity stands in.
    EXPECT_TRUE(ExactlyEquals(Quaternion::Normalize({}), Quaternion::Identity()));

    const Quaternion from = Quaternion::Identity();
    const Quaternion to = Quaternion::AngleAxis(90, Vector3::Up());
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 10), Quaternion::AngleAxis(10, Vector3::Up()));
    // The limit of 200 exceeds the 90 degrees that remain, so the turn stops at the target instead
    // of passing it.
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 200), to);
    // With no angle left to cover, the step's fraction would be 5 / 0; the target has to come back
    // unchanged.
    EXPECT_EQ(Quaternion::RotateTowards(to, to, 5), to);
}

}  // namespace
}  // namespace engine
