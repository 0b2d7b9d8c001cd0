/*
 * Checks the two special moves, jump and dash, and the stun, lock and boost that interrupt normal
 * running. SpecialMove arms a runner that is allowed to use its move, and the next physics step
 * carries it out, so tests arm, take one step and then look at velocities, flags and events. A
 * dash also needs a target, chosen during the steps beforehand from the grounded runners ahead.
 * Stuns and locks end by simulated time, and several checks lie just before or after 0.5 s.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "game/runner/bumper.h"
#include "game/runner/character_controller.h"
#include "game/runner/moves_fixture.h"

namespace {

using engine::Vector3;
using Moves = CharacterController::SpecialMoves;
using Quillfen::References::FloatReference;

class SpecialMovesTest : public testing_support::MovesTest {
protected:
    std::vector<std::string> events;

    // The name is captured by value because the listeners outlive this call. Journaled runners
    // write to one list, so it also keeps the order of their events.
    void Journal(CharacterController& runner) {
        const std::string name = runner.Owner().Name();
        runner.OnSpecialMove.AddListener([this, name] { events.push_back(name + " special"); });
        runner.OnDashStart.AddListener([this, name] { events.push_back(name + " dash start"); });
        runner.OnDashOver.AddListener([this, name] { events.push_back(name + " dash over"); });
        runner.OnBoost.AddListener([this, name] { events.push_back(name + " boost"); });
    }
    static Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }
    // Long enough for runners placed just above the field to come to rest on it.
    void Settle() { Simulate(0.5f); }
};

TEST_F(SpecialMovesTest, AJumpAddsItsStrengthTimesTheFixedStepToTheUpwardVelocity) {
    // The field does not hold runners up, but their ground rays still see it: falling side by
    // side, a jumper and its twin differ by the jump alone.
    world.SetLayerCollision(kCharacter, kGround, false);
    CharacterController& jumper = Runner("jumper", {0, 1.05f, 0});
    CharacterController& twin = Runner("twin", {5, 1.05f, 0});
    jumper.specialMoveStrength = FloatReference(400.0f);
    Body(jumper).SetMass(3);
    Journal(jumper);
    Steps(2);
    ASSERT_TRUE(jumper.canDoSpecial);
    jumper.SpecialMove();
    EXPECT_TRUE(jumper.special) << "armed until the next physics step";
    Steps(1);
    // 400 * 0.02 = 8 of extra upward speed; gravity acts on both and drops out of the difference.
    EXPECT_NEAR(Body(jumper).Velocity().y - Body(twin).Velocity().y, 400 * kStep, 1e-3f)
        << "whatever the mass";
    EXPECT_FALSE(jumper.special);
    EXPECT_EQ(events, std::vector<std::string>{"jumper special"});
    Simulate(0.1f);  // past the blend into it
    EXPECT_EQ(AnimatorState(jumper), "Jump") << "the animation controller fired the trigger";
}

TEST_F(SpecialMovesTest, ADashHitsTheNearestGroundedRunnerAheadAndLocksItself) {
    CharacterController& dasher = Runner("dasher", {0, 1.05f, 10}, Moves::Dash);
    dasher.specialMoveStrength = FloatReference(8.0f);
    Body(dasher).SetMass(3);
    // About 3.35 away, against 4.6 for left, so this one must be picked.
    CharacterController& right = Runner("right", {1.5f, 1.05f, 13});
    CharacterController& left = Runner("left", {-3, 1.05f, 13.5f});
    Runner("behind", {0, 1.05f, 8.8f});  // nearer, but behind
    Runner("aloft", {0, 6, 12});         // nearer, in the air
    Journal(dasher);
    Settle();
    ASSERT_TRUE(dasher.canDoSpecial);
    ASSERT_EQ(dasher.dashTarget.Get(), &right.GetTransform());

    dasher.SpecialMove();
    Steps(1);
    // Worked out from the placed positions, (0, 10) to (1.5, 13) in x and z; by now the knock has
    // set the target moving.
    const Vector3 toTarget = (Vector3{1.5f, 0, 3}).Normalized();
    EXPECT_NEAR(Vector3::Angle(dasher.GetTransform().Forward(), toTarget), 0, 0.5f)
        << "it faces the target at once";
    EXPECT_NEAR(Horizontal(Body(dasher).Velocity()).Magnitude(), 8, 0.3f)
        << "its strength as a change of velocity, whatever the mass";
    EXPECT_GT(Vector3::Dot(Horizontal(Body(dasher).Velocity()).Normalized(), toTarget), 0.99f);
    EXPECT_TRUE(right.stunned);
    EXPECT_FALSE(left.stunned);
    const Vector3 knocked = Body(right).Velocity();
    EXPECT_GT(Vector3::Dot(Horizontal(knocked), toTarget), 0.8f) << "knocked away";
    EXPECT_GT(knocked.y, 0.3f) << "and up";
    EXPECT_TRUE(dasher.locked);
    EXPECT_EQ(events, (std::vector<std::string>{"dasher dash start", "dasher special"}));

    // With the step already taken this is 0.48 s into the lock and the next check is at 0.54 s, so
    // the end is caught between them.
    Simulate(0.46f);
    EXPECT_TRUE(dasher.locked);
    Simulate(0.06f);
    EXPECT_FALSE(dasher.locked) << "after dashLockDuration";
    EXPECT_FALSE(right.stunned) << "after stunDuration";
    EXPECT_EQ(events.back(), "dasher dash over");
}

TEST_F(SpecialMovesTest, ADashAtATargetOnHigherGroundLeavesTheRunnerUpright) {
    // A runner turns only about the vertical: facing a target above it would tilt it for good.
    StaticBox("step", {0, 0.75f, 13}, {4, 1.5f, 2}, kGround);
    CharacterController& dasher = Runner("dasher", {0, 1.05f, 10}, Moves::Dash);
    dasher.specialMoveStrength = FloatReference(8.0f);
    CharacterController& above = Runner("above", {0, 2.55f, 13});
    Settle();
    ASSERT_EQ(dasher.dashTarget.Get(), &above.GetTransform());
    dasher.SpecialMove();
    Steps(1);
    EXPECT_TRUE(above.stunned);
    EXPECT_NEAR(Vector3::Angle(dasher.GetTransform().Up(), Vector3::Up()), 0, 0.5f);
    EXPECT_NEAR(Vector3::Angle(dasher.GetTransform().Forward(), Vector3::Forward()), 0, 0.5f)
        << "facing the target across the ground";
    // Of the 8 units of speed, 1.5 / 3.35 points up, about 3.6 before gravity.
    EXPECT_GT(Body(dasher).Velocity().y, 1.0f) << "the dash itself still heads up at it";
}

TEST_F(SpecialMovesTest, OfTwoTargetsAsNearTheFirstTheOverlapFindsIsTaken) {
    // Held where they are placed, so that the distances are exactly equal.
    CharacterController& dasher = Runner("dasher", {0, 1.05f, 10}, Moves::Dash);
    // Mirrored about the dasher's line, both are the root of 1.5 * 1.5 + 3 * 3 away; this one is
    // made before the other.
    CharacterController& first = Runner("first", {1.5f, 1.05f, 13});
    CharacterController& second = Runner("second", {-1.5f, 1.05f, 13});
    for (CharacterController* runner : {&dasher, &first, &second})
        Body(*runner).SetIsKinematic(true);
    Steps(3);
    ASSERT_TRUE(dasher.canDoSpecial);
    EXPECT_EQ(dasher.dashTarget.Get(), &first.GetTransform());
    EXPECT_NE(dasher.dashTarget.Get(), &second.GetTransform());
}

TEST_F(SpecialMovesTest, ADashTargetMayLieBehindByNoMoreThanTheThreshold) {
    CharacterController& dasher = Runner("dasher", {0, 1.05f, 10}, Moves::Dash);
    // It lies 0.1 behind the plane through the dasher at z 10: too far for the default threshold,
    // within the -0.5 set below.
    CharacterController& beside = Runner("beside", {3, 1.05f, 9.9f});
    Steps(3);
    EXPECT_FALSE(dasher.canDoSpecial) << "0.1 behind the lateral plane";
    dasher.dashDirectionThreshold = -0.5f;
    // One step is enough for the target search to run again with the new threshold.
    Steps(1);
    EXPECT_TRUE(dasher.canDoSpecial);
    EXPECT_EQ(dasher.dashTarget.Get(), &beside.GetTransform());
}

TEST_F(SpecialMovesTest, TheMarkersShowTheTargetAndTheArrowStretchesWithItsDistance) {
    CharacterController& dasher = Runner("dasher", {0, 1.05f, 10}, Moves::Dash);
    engine::SceneObject& marker = Create("marker");
    // A child of the dasher, so its scale is read locally; 2 units to the target give a length of
    // 2.
    engine::SceneObject& arrow = scene.CreateObject("arrow", &dasher.GetTransform());
    dasher.dashTargetMarker = marker.GetTransform();
    dasher.dashArrow = arrow.GetTransform();
    CharacterController& near = Runner("near", {0, 1.05f, 12});
    Settle();
    EXPECT_TRUE(marker.ActiveSelf());
    EXPECT_EQ(marker.GetTransform().Position(), near.GetTransform().Position());
    EXPECT_NEAR(arrow.GetTransform().LocalScale().z, 2, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(arrow.GetTransform().Forward(), Vector3::Forward()), 0, 0.5f);
    dasher.Stop();
    EXPECT_FALSE(marker.ActiveSelf());
    EXPECT_FALSE(arrow.ActiveSelf());
}

TEST_F(SpecialMovesTest, TheArrowsLengthIsHeldBetweenOneAndThree) {
    CharacterController& dasher = Runner("dasher", {0, 1.05f, 10}, Moves::Dash);
    engine::SceneObject& arrow = scene.CreateObject("arrow", &dasher.GetTransform());
    dasher.dashArrow = arrow.GetTransform();
    // At 14 - 10 = 4 the plain distance would stretch the arrow to 4, but it is held at 3.
    Runner("far", {0, 1.05f, 14});
    Settle();
    EXPECT_NEAR(arrow.GetTransform().LocalScale().z, 3, 1e-3f) << "4 away";
}

TEST_F(SpecialMovesTest, ADashArmedAtATargetThatIsGoneDoesNothing) {
    CharacterController& dasher = Runner("dasher", {0, 1.05f, 10}, Moves::Dash);
    CharacterController& target = Runner("target", {0, 1.05f, 12});
    Journal(dasher);
    Steps(3);
    dasher.SpecialMove();
    // Destroyed between arming and the step that would dash, so the step finds the target gone.
    // The arming must still be used up, without a lock or an event, and target must not be touched
    // again.
    engine::DestroyImmediate(target.Owner());
    Steps(1);
    EXPECT_FALSE(dasher.special);
    EXPECT_FALSE(dasher.locked);
    EXPECT_TRUE(events.empty());
}

TEST_F(SpecialMovesTest, AStunIsRefusedWhileLockedOrStunnedAndStunnedRunnersCannotArm) {
    CharacterController& runner = Runner("runner", {0, 1.05f, 0});
    Steps(2);
    // Stun is found by its name, so renaming the method would break such senders without a compile
    // error.
    engine::SendMessage(runner.Owner(), "Stun");
    EXPECT_TRUE(runner.stunned) << "the message reaches the controller";
    runner.SpecialMove();
    EXPECT_FALSE(runner.special) << "no arming while stunned";
    Simulate(0.3f);
    runner.Stun();  // refused: the first stun is not extended
    // 0.3 + 0.22 = 0.52 s since the first stun. Had the refused one restarted the time, it would
    // last until 0.8.
    Simulate(0.22f);
    EXPECT_FALSE(runner.stunned) << "over at 0.5 s from the first";

    // The boost is used for its lock alone here; once that has run out, a stun is accepted again.
    runner.Boost({0, 0, 1});
    runner.Stun();
    EXPECT_FALSE(runner.stunned) << "no stun during a lock";
    Simulate(0.52f);
    EXPECT_FALSE(runner.locked);
    runner.Stun();
    EXPECT_TRUE(runner.stunned);
}

TEST_F(SpecialMovesTest, ABoostReplacesTheVelocityAndLocksInAnyState) {
    CharacterController& runner = Runner("runner", {0, 1.05f, 0}, Moves::Dash);
    Journal(runner);
    Steps(2);
    runner.Run(1);
    Simulate(1.0f);
    // Stunned on purpose, and with no step before the checks: the boost must set the velocity
    // itself instead of leaving a force for physics.
    runner.Stun();
    runner.Boost({0, 6, 4});
    EXPECT_EQ(Body(runner).Velocity(), (Vector3{0, 6, 4})) << "at once";
    EXPECT_TRUE(runner.locked);
    EXPECT_TRUE(runner.stunned) << "a boost locks a stunned runner too";
    EXPECT_EQ(events, (std::vector<std::string>{"runner boost", "runner dash start"}))
        << "a dashing runner's lock brings the dash events";
    Simulate(0.52f);
    EXPECT_FALSE(runner.locked);
    EXPECT_EQ(events.back(), "runner dash over");
}

TEST_F(SpecialMovesTest, ABumpOnAStunnedRunnerStillPushesButDoesNotExtendTheStun) {
    CharacterController& bumped = Runner("bumped", {0, 1.05f, 0});
    CharacterController& bumper = Runner("bumper", {0, 1.05f, -2});
    Steps(2);
    bumped.Stun();
    Simulate(0.3f);
    int bumps = 0;
    bumper.GetComponent<Bumper>()->OnCollision.AddListener([&] { ++bumps; });
    // Called directly, with no contact between the two. The bumper stands 2 behind, so the push
    // goes along +z.
    bumper.GetComponent<Bumper>()->Bump(&bumped.Owner());
    Steps(1);
    EXPECT_GT(Body(bumped).Velocity().z, 0.8f) << "pushed away";
    EXPECT_EQ(bumps, 1);
    // Again 0.52 s after the stun: 0.3, one step of 0.02 and 0.2. An extension at 0.3 would run to
    // 0.8.
    Simulate(0.2f);
    EXPECT_FALSE(bumped.stunned) << "the first stun's end stands";
}

}  // namespace
