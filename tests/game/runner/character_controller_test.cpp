/*
 * Drives a runner over a straight track 200 long, or over a flat box with a path laid on it, and
 * checks how the controller steers, runs, brakes and holds back. Each test places a runner by
 * position and heading, takes two physics steps and simulates on; input comes through Run,
 * SetDirection or public fields. Height selects the case: runners at y 1.05 stand on the ground,
 * those at y 40 are out of reach of the ground ray. Results are read from the transform, the
 * Rigidbody, the PathFollower and the controller's own targets.
 */
#include "game/runner/character_controller.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "framework/character/ground_detector.h"
#include "game/track_fixture.h"
#include "support/runner_builder.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Quillfen::Character::GroundDetector;
using Quillfen::References::FloatReference;

constexpr int kCharacter = 8;
constexpr int kGround = 9;

class CharacterControllerTest : public testing_support::TrackTest {
protected:
    void SetUp() override {
        std::array<std::string, 32> layers{};
        layers[0] = "Default";
        layers[kCharacter] = "Character";
        layers[kGround] = "Ground";
        engine.Layers().Set(layers);
    }

    // A straight generated track along +z, 200 long, on the ground layer.
    engine::PathCreator& Track() {
        engine::PathCreator& path = AddPath("track", {{0, 0, 0}, {0, 0, 200}}, false, 10, true);
        path.Owner().SetLayer(kGround);
        return path;
    }

    CharacterController& Runner(const char* name, Vector3 position, float headingDegrees) {
        testing_support::RunnerSetup setup{kCharacter, kGround, &pathCreators, &vertexPaths,
                                           nullptr};
        return testing_support::AddRunner(scene, setup, position,
                                          Quaternion::Euler(0, headingDegrees, 0), name);
    }

    static engine::Rigidbody& Body(CharacterController& runner) {
        return *runner.GetComponent<engine::Rigidbody>();
    }
    static PathFollower& Follower(CharacterController& runner) {
        return *runner.GetComponent<PathFollower>();
    }
};

// The heading's yaw in degrees, 0 along +z and 90 along +x.
float Yaw(Vector3 forward) {
    // The arguments are swapped from the usual atan2(y, x), so that (0, 0, 1) gives 0 and (1, 0,
    // 0) gives 90; the vertical part is ignored.
    return engine::Mathf::Rad2Deg * std::atan2(forward.x, forward.z);
}

TEST_F(CharacterControllerTest, TurnsToTheTrackAndHoldsItsSpeed) {
    Track();
    CharacterController& runner = Runner("runner", {0, 1.05f, 10}, 90);
    Steps(2);
    runner.Run(1);
    Simulate(3.0f);
    EXPECT_NEAR(Yaw(runner.GetTransform().Forward()), 0, 3) << "turned from +x to the track's +z";
    EXPECT_NEAR(Body(runner).Velocity().Magnitude(), 10, 0.3f) << "within 3% of its target speed";
    EXPECT_TRUE(runner.GroundDetector()->IsOnGround());
    const float t = Follower(runner).T();
    Simulate(1.0f);
    // T is a fraction of the whole path: 10 units in a second on a track 200 long add 0.05. The
    // tolerance of 0.003 is 0.6 of a unit.
    EXPECT_NEAR(Follower(runner).T() - t, 10.0f / 200.0f, 0.003f) << "T grows by the distance run";
    EXPECT_TRUE(Follower(runner).FollowPath());
}

TEST_F(CharacterControllerTest, SteeringInputOverridesTheTrackDirection) {
    // The box's top is at y 0 and it reaches 200 to each side, so the runner still has ground
    // after three seconds along +x.
    StaticBox("field", {0, -0.5f, 0}, {400, 1, 400}, kGround);
    AddPath("track", {{0, 0, 0}, {0, 0, 200}});
    CharacterController& runner = Runner("runner", {0, 1.05f, 20}, 0);
    Steps(2);
    runner.Run(1);
    runner.SetDirection(Vector3::Right());
    Simulate(3.0f);
    EXPECT_NEAR(Yaw(runner.GetTransform().Forward()), 90, 3);
}

TEST_F(CharacterControllerTest, ARunnerThatIsNotRunningIsBrakedWhileItStillTurns) {
    Track();
    CharacterController& runner = Runner("runner", {0, 1.05f, 20}, 90);
    Steps(2);
    // Run is not called, so this speed is the test's own doing; the target stays zero and the
    // controller has to brake it away.
    Body(runner).SetVelocity({0, 0, 6});
    Simulate(3.0f);
    EXPECT_EQ(runner.targetVelocity, Vector3::Zero());
    EXPECT_LT(Body(runner).Velocity().Magnitude(), 0.2f);
    EXPECT_NEAR(Yaw(runner.GetTransform().Forward()), 0, 3);
}

TEST_F(CharacterControllerTest, InTheAirTheHeadingIsKept) {
    Track();
    CharacterController& runner = Runner("runner", {0, 40, 20}, 90);  // beyond the ground ray
    Steps(2);
    runner.Run(1);
    Simulate(1.0f);
    ASSERT_FALSE(runner.GroundDetector()->IsOnGround());
    EXPECT_NEAR(Yaw(runner.GetTransform().Forward()), 90, 0.5f);
    // Compared exactly: in the air the target is the body's current rotation itself, so there is
    // no difference for a torque to work off.
    EXPECT_EQ(runner.targetRotation, Body(runner).Rotation()) << "no turn at all";
}

TEST_F(CharacterControllerTest, InTheAirItRunsAtItsAirSpeed) {
    Track();
    CharacterController& runner = Runner("runner", {0, 40, 20}, 90);  // beyond the ground ray
    runner.airSpeed = FloatReference(3.0f);                           // the ground speed is 10
    Body(runner).SetUseGravity(false);  // level flight: the target does not climb or fall
    Steps(2);
    runner.Run(1);
    Simulate(3.0f);
    ASSERT_FALSE(runner.GroundDetector()->IsOnGround());
    EXPECT_NEAR(runner.targetVelocity.Magnitude(), 3, 1e-4f);
    // Three seconds were given to reach the air speed; over one more second the distance equals
    // the speed, 3 units along +x for heading 90.
    const Vector3 before = runner.GetTransform().Position();
    Simulate(1.0f);
    const Vector3 moved = runner.GetTransform().Position() - before;
    EXPECT_NEAR(moved.x, 3, 0.1f) << "a second at the air speed, along its heading";
    EXPECT_NEAR(moved.z, 0, 0.05f);

    // One step is enough because the target, not the slower-changing velocity, is read: 3 * 0.5 =
    // 1.5.
    runner.speedCoefficient = 0.5f;
    Steps(1);
    EXPECT_NEAR(runner.targetVelocity.Magnitude(), 1.5f, 1e-4f) << "scaled like the ground speed";
}

TEST_F(CharacterControllerTest, AnOppositeInputTurnsRightByHalfACircleAStep) {
    Track();
    CharacterController& runner = Runner("runner", {0, 1.05f, 20}, 0);
    Steps(2);
    runner.SetDirection(Vector3::Back());
    const Quaternion before = Body(runner).Rotation();
    Steps(1);
    // The target as seen from the starting rotation. Both ways round are 180 degrees here, so the
    // axis tells the side: up means right, and 180 * 0.02 makes 3.6 degrees for one step.
    const Quaternion turn = Quaternion::Inverse(before) * runner.targetRotation;
    float angle = 0;
    Vector3 axis;
    turn.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 180 * 0.02f, 1e-3);
    EXPECT_EQ(axis, Vector3::Up());
}

TEST_F(CharacterControllerTest, OffThePathTheShortcutSteeringFactorApplies) {
    StaticBox("field", {0, -0.5f, 0}, {400, 1, 400}, kGround);
    AddPath("track", {{0, 0, 0}, {0, 0, 200}});
    CharacterController& runner = Runner("runner", {60, 1.05f, 20}, 90);  // far from the path
    runner.steeringSpeedOnShortcuts = FloatReference(0.0f);
    Steps(2);
    // Run is not called, so the runner turns on the spot and stays about 60 units from the path
    // through both halves of the test.
    runner.SetDirection(Vector3::Forward());
    Simulate(1.0f);
    EXPECT_FALSE(Follower(runner).FollowPath());
    EXPECT_NEAR(Yaw(runner.GetTransform().Forward()), 90, 0.5f)
        << "a zero factor: no torque at all";
    runner.steeringSpeedOnShortcuts = FloatReference(1.0f);
    Simulate(3.0f);
    EXPECT_NEAR(Yaw(runner.GetTransform().Forward()), 0, 3);
}

TEST_F(CharacterControllerTest, LockedAppliesNoControlStunnedStillWeighsItsMove) {
    Track();
    // In the air, so that only the controller could turn or push it.
    CharacterController& runner = Runner("runner", {0, 40, 20}, 90);
    Body(runner).SetUseGravity(false);
    Steps(2);
    runner.Run(1);
    runner.SetDirection(Vector3::Forward());
    runner.locked = true;
    // Set by hand to a value the air would not allow: an update would clear it, so finding it
    // still true shows that none took place.
    runner.canDoSpecial = true;
    const float t = Follower(runner).T();
    for (int i = 0; i < 25; ++i) {
        // Renewed each step so that the distance is known: 25 steps of 0.02 s at 8 units a second
        // make 4 units, or 4 / 200 of T.
        Body(runner).SetVelocity({0, 0, 8});
        Steps(1);
    }
    EXPECT_NEAR(Yaw(runner.GetTransform().Forward()), 90, 0.1f) << "no torque while locked";
    EXPECT_TRUE(runner.canDoSpecial) << "availability is not updated while locked";
    EXPECT_NEAR(Follower(runner).T(), t + 4.0f / 200.0f, 2e-3) << "but the follower still advances";

    runner.locked = false;
    runner.stunned = true;
    Body(runner).SetVelocity(Vector3::Zero());
    Simulate(0.5f);
    EXPECT_FALSE(runner.canDoSpecial)
        << "availability goes on while stunned (a jump needs the ground)";
    EXPECT_EQ(Body(runner).Velocity(), Vector3::Zero()) << "no force while stunned";
    EXPECT_NEAR(Yaw(runner.GetTransform().Forward()), 90, 0.1f) << "and no torque";
}

}  // namespace
