/*
 * Checks a PID controller for vectors and one for rotations, which turns the forward and up axes
 * toward a target through two inner vector controllers. With an error e and a step dt, the output
 * is kP * e + kI * integral + kD * (e - lastError) / dt, where the integral has already taken in e
 * * dt. Update carries integral and lastError from one call to the next, so the order of calls
 * within a test matters. The expected numbers rest on default gains of 1 unless a test sets
 * others.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/codec.h"
#include "engine/content/content_error.h"
#include "engine/content/content_io.h"
#include "engine/math/quaternion.h"
#include "engine/runtime/engine.h"
#include "framework/physics/rotation_pid_controller.h"
#include "framework/physics/vector3_pid_controller.h"
#include "support/alloc_counter.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Quillfen::Physics::PID::RotationPIDController;
using Quillfen::Physics::PID::Vector3PIDController;

constexpr float kStep = 0.02f;

void ExpectNear(Vector3 actual, Vector3 expected, const char* what, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(Vector3PIDController, FirstUpdateCarriesTheFullDerivativeKick) {
    Vector3PIDController pid;
    const Vector3 output = pid.Update({1, 0, 0}, Vector3::Zero(), kStep);
    ExpectNear(output, {51.02f, 0, 0}, "output");
    ExpectNear(pid.integral, {0.02f, 0, 0}, "integral");
    ExpectNear(pid.lastError, {1, 0, 0}, "last error");

    // The second step with the same error has no derivative left.
    ExpectNear(pid.Update({1, 0, 0}, Vector3::Zero(), kStep), {1.04f, 0, 0}, "second output");
}

// The unclamped output is 51.02 along x. A limit of 10 shortens it and leaves the integral at 0,
// so a saturated controller does not wind up; a limit of 100 lets both the output and the 0.02 of
// integral through.
TEST(Vector3PIDController, ClampingShortensTheOutputAndHoldsTheIntegral) {
    struct Case {
        const char* name;
        float maxMagnitude;
        Vector3 expectedOutput;
        Vector3 expectedIntegral;
    };
    const Case cases[] = {
        {"cut to 10", 10, {10, 0, 0}, {0, 0, 0}},
        {"limit 0", 0, {0, 0, 0}, {0, 0, 0}},
        {"within the limit", 100, {51.02f, 0, 0}, {0.02f, 0, 0}},
        {"a negative limit acts as zero, never flipping the output", -5, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3PIDController pid;
        pid.clampOutput = true;
        pid.maxMagnitude = c.maxMagnitude;
        ExpectNear(pid.Update({1, 0, 0}, Vector3::Zero(), kStep), c.expectedOutput, c.name);
        EXPECT_TRUE(engine::ExactlyEquals(pid.integral, c.expectedIntegral)) << c.name;
    }
}

TEST(Vector3PIDController, ALimitOfZeroKeepsTheIntegralThroughManySteps) {
    Vector3PIDController pid;
    // These values have no exact binary form, so adding a step's error and subtracting it again
    // could drift by rounding. The exact comparison after 50 steps demands that the old integral
    // be kept as it was.
    pid.integral = {0.3f, -0.1f, 0.7f};
    pid.clampOutput = true;
    for (int i = 0; i < 50; ++i) {
        const Vector3 output = pid.Update({1, 2, 3}, {0.5f, 0, -1}, kStep);
        EXPECT_TRUE(engine::ExactlyEquals(output, Vector3::Zero()));
    }
    EXPECT_TRUE(engine::ExactlyEquals(pid.integral, {0.3f, -0.1f, 0.7f}));
}

TEST(Vector3PIDController, AnOutputExactlyAtTheLimitKeepsItsIntegration) {
    Vector3PIDController pid;
    pid.SetK(1, 0, 0);  // proportional only: the output is the error, exactly
    pid.clampOutput = true;
    // The error (3, 4, 0) has length 5, equal to the limit, and that must not count as clamped.
    // The integral grows by 3 * 0.02 = 0.06 and 4 * 0.02 = 0.08 even though kI is 0.
    pid.maxMagnitude = 5;
    EXPECT_TRUE(engine::ExactlyEquals(pid.Update({3, 4, 0}, Vector3::Zero(), kStep), {3, 4, 0}));
    ExpectNear(pid.integral, {0.06f, 0.08f, 0}, "integral");
}

TEST(Vector3PIDController, SetKTakesProportionalDerivativeIntegral) {
    Vector3PIDController pid;
    pid.SetK(2, 3, 4);
    EXPECT_EQ(pid.kP, 2);
    EXPECT_EQ(pid.kD, 3);
    EXPECT_EQ(pid.kI, 4);
}

TEST(Vector3PIDController, AStepOfNoTimeLeavesTheStateUsable) {
    Vector3PIDController pid;
    pid.Update({1, 0, 0}, Vector3::Zero(), kStep);
    const Vector3 integral = pid.integral;
    // A step of zero returns zero rather than dividing by it, and must not store the error 5: the
    // next step would then see a derivative of (1 - 5) / 0.02 = -200 instead of 0.
    EXPECT_TRUE(engine::ExactlyEquals(pid.Update({5, 0, 0}, Vector3::Zero(), 0), Vector3::Zero()));
    EXPECT_TRUE(engine::ExactlyEquals(pid.integral, integral));
    ExpectNear(pid.Update({1, 0, 0}, Vector3::Zero(), kStep), {1.04f, 0, 0}, "next real step");
}

TEST(Vector3PIDController, GainsAreAuthoredAndStateIsNot) {
    engine::Engine engine;
    engine::ContentReader reader(engine, "runner.json");
    Vector3PIDController pid;
    engine::Codec<Vector3PIDController>::Read(
        pid,
        engine::Json::parse(
            R"({"kP": 2, "kI": 0.5, "kD": 0.1, "clampOutput": true, "maxMagnitude": 3})"),
        reader);
    EXPECT_EQ(pid.kP, 2);
    EXPECT_EQ(pid.kI, 0.5f);
    EXPECT_EQ(pid.kD, 0.1f);
    EXPECT_TRUE(pid.clampOutput);
    EXPECT_EQ(pid.maxMagnitude, 3);
    // The running state is not a content field, so naming it is an error rather than being
    // ignored.
    EXPECT_THROW(engine::Codec<Vector3PIDController>::Read(
                     pid, engine::Json::parse(R"({"integral": [1, 0, 0]})"), reader),
                 engine::ContentError);
}

TEST(RotationPIDController, MatchingRotationsNeedNoTorque) {
    RotationPIDController pid;
    const Quaternion rotation = Quaternion::Euler(10, 20, 30);
    // Starting from 9 shows that Update overwrites both outputs, even when there is nothing to
    // correct.
    Vector3 forwardTorque{9, 9, 9}, upTorque{9, 9, 9};
    pid.Update(rotation, rotation, kStep, forwardTorque, upTorque);
    ExpectNear(forwardTorque, Vector3::Zero(), "forward torque");
    ExpectNear(upTorque, Vector3::Zero(), "up torque");
}

TEST(RotationPIDController, AQuarterTurnAboutUpTorquesAboutUpTowardTheTarget) {
    RotationPIDController pid;
    const Quaternion current = Quaternion::Identity();
    const Quaternion target = Quaternion::AngleAxis(90, Vector3::Up());
    Vector3 forwardTorque, upTorque;
    pid.Update(target, current, kStep, forwardTorque, upTorque);

    // The error is cross(forward, right) = up with length sin 90° = 1; gains 1, first step.
    ExpectNear(forwardTorque, {0, 51.02f, 0}, "forward torque");
    ExpectNear(upTorque, Vector3::Zero(), "up torque");
    // Turning a little about the torque brings the current forward axis toward the target.
    const Vector3 targetForward = target * Vector3::Forward();
    const Vector3 nudged = Quaternion::AngleAxis(5, forwardTorque) * Vector3::Forward();
    // The angle shrinks from 90° to 85°; a cross product taken the other way round would widen it
    // to 95°.
    EXPECT_LT(Vector3::Angle(nudged, targetForward),
              Vector3::Angle(Vector3::Forward(), targetForward));
}

TEST(RotationPIDController, CopiesItsGainsIntoTheInnerControllersOnEveryUpdate) {
    RotationPIDController pid;
    pid.kP = 2;
    pid.kI = 0;
    pid.kD = 0;
    // Only the gains are copied: the inner controller's own clamping still applies.
    pid.forwardController.clampOutput = true;
    // With kI and kD at 0 the torque would be 2 * 1 = 2, which this limit cuts to 0.5.
    pid.forwardController.maxMagnitude = 0.5f;
    const Quaternion target = Quaternion::AngleAxis(90, Vector3::Up());
    Vector3 forwardTorque, upTorque;
    pid.Update(target, Quaternion::Identity(), kStep, forwardTorque, upTorque);
    ExpectNear(forwardTorque, {0, 0.5f, 0}, "clamped forward torque");

    pid.forwardController.clampOutput = false;
    pid.kP = 3;
    pid.Update(target, Quaternion::Identity(), kStep, forwardTorque, upTorque);
    ExpectNear(forwardTorque, {0, 3, 0}, "new gain applies on the next step");
    // The up axes coincide in this test, so the up torque is zero and could not show whether the
    // new gains arrived.
    for (const Vector3PIDController* inner : {&pid.forwardController, &pid.upController}) {
        EXPECT_EQ(inner->kP, 3);
        EXPECT_EQ(inner->kI, 0);
        EXPECT_EQ(inner->kD, 0);
    }
}

TEST(RotationPIDController, UpdatesAllocateNothing) {
    RotationPIDController rotation;
    Vector3PIDController velocity;
    velocity.clampOutput = true;
    velocity.maxMagnitude = 4;
    Vector3 forwardTorque, upTorque;
    // Counted after construction, so only the updates are measured; the limit of 4 brings the
    // clamping path in as well.
    const long long before = AllocationCount();
    for (int i = 0; i < 100; ++i) {
        rotation.Update(Quaternion::Euler(0, static_cast<float>(i), 0), Quaternion::Identity(),
                        kStep, forwardTorque, upTorque);
        velocity.Update({1, 0, static_cast<float>(i)}, Vector3::Zero(), kStep);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
