/*
 * Steps single bodies through a small world and compares speed, spin and position with values
 * worked out by hand. Forces and torques are queued and show after the next step, while set
 * velocities and moves show at once, so many tests read once before stepping and once after. Later
 * tests add a floor, child colliders, a disabled body and a kinematic pusher. Exact comparisons
 * stand where no rounding is expected; contacts get a tolerance.
 */
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "support/param_names.h"
#include "support/physics_fixture.h"

namespace {

using engine::ForceMode;
using engine::Quaternion;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vector3;
using testing_support::PhysicsTest;

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, FallsAtGravityTimesTime) {
    Rigidbody& body = Ball("ball", {0, 100, 0});
    Rigidbody& floating = Ball("floating", {10, 100, 0});
    floating.SetUseGravity(false);
    // With the step of 0.02 used in the tables below, 50 steps make one second: the speed reaches
    // -9.81 and the drop is 9.81 * 0.0004 * 1275, about 5.003. The textbook half g t² gives 4.905,
    // which the tolerance would reject.
    constexpr int kSteps = 50;
    Steps(kSteps);
    const float t = kSteps * kStep;
    EXPECT_NEAR(body.Velocity().y, -9.81f * t, 1e-3f);
    // Velocity first, then position, each step: y drops by g dt² n(n+1)/2.
    EXPECT_NEAR(body.Position().y, 100 - 9.81f * kStep * kStep * kSteps * (kSteps + 1) / 2, 1e-3f);
    EXPECT_EQ(body.Position(), body.GetTransform().Position());
    EXPECT_EQ(floating.Velocity(), Vector3::Zero());
    EXPECT_FLOAT_EQ(floating.Position().y, 100);
}

// Shared by the force and the torque tests. For torques, expected is the change of spin from a
// torque of 1 on the ball's resistance of 0.2.
struct ForceCase {
    ForceMode mode;
    float expected;  // change of speed after one step, for a push of 10 on a mass of 2
};

void PrintTo(const ForceCase& c, std::ostream* out) {
    *out << testing_support::MemberName(c.mode);
}

// Ends the test's name with the mode in place of an index, so a failure tells which mode broke.
std::string ModeName(const ::testing::TestParamInfo<ForceCase>& info) {
    return testing_support::MemberName(info.param.mode);
}

class ForceModeTest : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityAtTheNextStep) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, 0.5f, 2.0f);
    body.SetUseGravity(false);
    body.AddForce({10, 0, 0}, GetParam().mode);
    EXPECT_EQ(body.Velocity(), Vector3::Zero()) << "nothing changes before the step";
    Steps(1);
    EXPECT_NEAR(body.Velocity().x, GetParam().expected, 1e-5f);
    // No new push is given, so the speed must stay as it is; a force still held would add to it
    // again.
    Steps(1);
    EXPECT_NEAR(body.Velocity().x, GetParam().expected, 1e-5f) << "used up by one step";
}

// Force and Impulse are divided by the mass, Force and Acceleration multiplied by the step. A push
// of 10 on a mass of 2 thus gives 0.1, 0.2, 5 and 10, in the order listed.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 10.0f / 2 * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{ForceMode::Impulse, 10.0f / 2},
                                           ForceCase{ForceMode::VelocityChange, 10.0f}),
                         ModeName);

class TorqueModeTest : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(TorqueModeTest, ChangesSpinAtTheNextStep) {
    // A ball of mass 2 and radius 0.5 resists turning with 2/5 m r² = 0.2.
    Rigidbody& body = Ball("ball", {0, 0, 0}, 0.5f, 2.0f);
    body.SetUseGravity(false);
    body.AddTorque({0, 1, 0}, GetParam().mode);
    Steps(1);
    EXPECT_NEAR(body.AngularVelocity().y, GetParam().expected, 1e-4f);
}

// The same scheme with 0.2 in place of the mass: 0.1, 0.02, 5 and 1.
INSTANTIATE_TEST_SUITE_P(Modes, TorqueModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 1.0f / 0.2f * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 0.02f},
                                           ForceCase{ForceMode::Impulse, 1.0f / 0.2f},
                                           ForceCase{ForceMode::VelocityChange, 1.0f}),
                         ModeName);

TEST_F(RigidbodyTest, ForcesOfOneStepAddUp) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, 0.5f, 2.0f);
    body.SetUseGravity(false);
    body.SetVelocity({1, 0, 0});
    body.AddForce({0, 0, 4}, ForceMode::VelocityChange);
    // This one is divided by the mass: 4 / 2 = 2, which with the 4 above makes 6 along z.
    body.AddForce({0, 0, 4}, ForceMode::Impulse);
    EXPECT_EQ(body.Velocity(), (Vector3{1, 0, 0})) << "a set velocity shows at once";
    Steps(1);
    EXPECT_EQ(body.Velocity(), (Vector3{1, 0, 6}));
}

TEST_F(RigidbodyTest, DragSlowsByItsFactorEachStep) {
    Rigidbody& body = Ball("ball", {0, 0, 0});
    body.SetUseGravity(false);
    body.SetDrag(5);
    body.SetVelocity({10, 0, 0});
    Steps(1);
    // Dividing by 1.1 gives about 9.091; taking off a tenth instead would give 9, far outside the
    // tolerance.
    EXPECT_NEAR(body.Velocity().x, 10 / (1 + 5 * kStep), 1e-4f);
}

TEST_F(RigidbodyTest, FrozenAxesStayPut) {
    Rigidbody& upright = Ball("upright", {0, 10, 0});
    upright.SetUseGravity(false);
    upright.SetConstraints(RigidbodyConstraints::FreezeRotation);
    Rigidbody& level = Ball("level", {5, 10, 0});
    // Gravity stays on for this body, so the frozen axis has to hold against it as well as against
    // pushes.
    level.SetConstraints(RigidbodyConstraints::FreezePositionY);
    Rigidbody& yawOnly = Ball("yawOnly", {-5, 10, 0});
    yawOnly.SetUseGravity(false);
    yawOnly.SetConstraints(RigidbodyConstraints::FreezeRotationX |
                           RigidbodyConstraints::FreezeRotationZ);

    for (int i = 0; i < 20; ++i) {
        // Pushed anew on each pass, because one step uses a push up.
        upright.AddTorque({3, 2, 1});
        level.AddForce({1, 0, 0});
        yawOnly.AddTorque({3, 2, 1});
        Steps(1);
    }
    EXPECT_EQ(upright.AngularVelocity(), Vector3::Zero());
    EXPECT_EQ(upright.Rotation(), Quaternion::Identity());
    EXPECT_FLOAT_EQ(level.Position().y, 10);
    EXPECT_GT(level.Position().x, 5);
    const Vector3 spin = yawOnly.AngularVelocity();
    EXPECT_FLOAT_EQ(spin.x, 0);
    EXPECT_FLOAT_EQ(spin.z, 0);
    EXPECT_GT(spin.y, 0);
    // A turn about y alone leaves the body's up axis along the world's, so their dot product has
    // size 1.
    EXPECT_NEAR(std::fabs(Vector3::Dot(yawOnly.GetTransform().Up(), Vector3::Up())), 1, 1e-5f);
}

TEST_F(RigidbodyTest, MovesTakeEffectAtOnceAndKeepTheVelocity) {
    Rigidbody& body = Ball("ball", {0, 0, 0});
    body.SetUseGravity(false);
    body.SetVelocity({0, 0, 2});
    Steps(1);
    const Quaternion turned = Quaternion::Euler(0, 90, 0);
    body.MoveRotation(turned);
    body.MovePosition({5, 0, 0});
    EXPECT_EQ(body.GetTransform().Rotation(), turned);
    EXPECT_EQ(body.GetTransform().Position(), (Vector3{5, 0, 0}));
    // Velocity is in world space: the quarter turn does not swing it round from z.
    EXPECT_EQ(body.Velocity(), (Vector3{0, 0, 2}));
    Steps(1);
    EXPECT_EQ(body.Rotation(), turned);
    EXPECT_EQ(body.Position(), (Vector3{5, 0, 2 * kStep}));
}

TEST_F(RigidbodyTest, TransformMovedByCodeTeleportsTheBody) {
    Rigidbody& body = Ball("ball", {0, 0, 0});
    body.SetUseGravity(false);
    body.SetVelocity({1, 0, 0});
    Steps(1);
    body.GetTransform().SetPosition({0, 50, 0});
    Steps(1);
    // One step's travel from the new place. Had the step gone on from the old one, x would be
    // twice kStep and y would be 0.
    EXPECT_EQ(body.Position(), (Vector3{kStep, 50, 0}));
    EXPECT_EQ(body.Velocity(), (Vector3{1, 0, 0}));
}

TEST_F(RigidbodyTest, RestsOnAStaticFloor) {
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& body = Ball("ball", {0, 2, 0});
    Steps(150);
    // The floor's top is at y = 0, so the ball's centre comes to rest one radius above it. The 150
    // steps last 3 seconds, and the fall takes little more than half of one.
    EXPECT_NEAR(body.Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.Velocity().y, 0, 0.05f);
}

TEST_F(RigidbodyTest, CollidersBelowTheBodyMoveWithIt) {
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
    auto& root = Create("cart");
    root.GetTransform().SetPosition({0, 3, 0});
    auto& body = root.AddComponent<Rigidbody>();
    // Keeps the root upright above the wheel, so that its resting height is known: 0.5 for the
    // sphere plus 1 for the offset.
    body.SetConstraints(RigidbodyConstraints::FreezeRotation);
    auto& wheel = scene.CreateObject("wheel", &root.GetTransform());
    wheel.GetTransform().SetLocalPosition({0, -1, 0});
    auto& sphere = wheel.AddComponent<engine::SphereCollider>();
    // Found through the parent, and before any step has run.
    EXPECT_EQ(sphere.AttachedRigidbody(), &body);

    Steps(150);
    // The child's sphere, one unit below the body, rests on the floor.
    EXPECT_NEAR(wheel.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.Position().y, 1.5f, 0.02f);
    EXPECT_EQ(body.CenterOfMass(), (Vector3{0, -1, 0})) << "the centre of its only collider";
    body.SetCenterOfMass(Vector3::Zero());
    Steps(1);
    EXPECT_EQ(body.CenterOfMass(), Vector3::Zero());
    // Pinning the centre of mass changes the point the body turns about, not where the body is.
    EXPECT_NEAR(body.Position().y, 1.5f, 0.02f);
}

TEST_F(RigidbodyTest, DisablingTheBodyLeavesItsCollidersStatic) {
    Rigidbody& body = Ball("ball", {0, 10, 0});
    Steps(5);
    const float height = body.Position().y;
    body.SetEnabled(false);
    // The body leaves the world at once, without waiting for a step.
    EXPECT_EQ(world.BodyCount(), 0u);
    Steps(5);
    EXPECT_FLOAT_EQ(body.Position().y, height);
    engine::RaycastHit hit;
    // The collider must still be hit, but now with no body to report.
    ASSERT_TRUE(engine::Physics::Raycast({0, 20, 0}, Vector3::Down(), hit));
    EXPECT_EQ(hit.rigidbody.Get(), nullptr);
    body.SetEnabled(true);
    Steps(1);
    EXPECT_LT(body.Position().y, height) << "it falls again, from where it was";
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreForcesAndPushDynamicOnes) {
    auto& pusher = Create("pusher");
    pusher.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
    auto& kinematic = pusher.AddComponent<Rigidbody>();
    kinematic.SetIsKinematic(true);
    // The pusher's face is at 0.5 and the ball's near side at 0.7, so the first move of 0.1 falls
    // short of it. At the end the face is at 1.5, which puts a ball pushed clear at about 2; the
    // check at 1.9 allows some overlap.
    Rigidbody& ball = Ball("ball", {1.2f, 0, 0});
    ball.SetUseGravity(false);
    kinematic.AddForce({100, 0, 0});
    Steps(1);
    // Neither the push nor gravity, which was not switched off here, may shift it.
    EXPECT_EQ(kinematic.Position(), Vector3::Zero());
    for (int i = 1; i <= 10; ++i) {
        kinematic.MovePosition({0.1f * i, 0, 0});
        Steps(1);
    }
    EXPECT_GT(ball.Velocity().x, 0.5f);
    EXPECT_GT(ball.Position().x, 1.9f);
}

TEST_F(RigidbodyTest, RefusesANonPositiveMass) {
    engine::CapturedLog log;
    Rigidbody& body = Ball("ball", {0, 0, 0}, 0.5f, 3.0f);
    body.SetMass(0);
    body.SetMass(-1);
    // Zero counts as refused too, and both calls leave the earlier mass in place rather than
    // clamping it.
    EXPECT_FLOAT_EQ(body.Mass(), 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

}  // namespace
