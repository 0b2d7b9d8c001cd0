/*
 * Spins objects for a known time and checks how far, on which clock and about which axis they
 * turned. The expected angle is 360 degrees divided by the period, times the seconds that pass on
 * the chosen clock, and negative when clockwise. Rotators are set up on an inactive object,
 * because enabling one applies its start angle. Time scale is shared by the whole engine, so the
 * table of clocks sets it anew for each case.
 */
#include "framework/common/rotator.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "support/engine_fixture.h"

namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using Quillfen::CommonTools::Utils::Rotator;

class RotatorTest : public testing_support::EngineTest {
protected:
    Rotator& MakeRotator(Rotator::TimeScale clock, float period, Rotator::Side side) {
        auto& object = Create("spinner");
        object.SetActive(false);
        auto& rotator = object.AddComponent<Rotator>();
        rotator.timeScale = clock;
        rotator.timeToPerformCompleteRotation = period;
        rotator.rotationSide = side;
        object.SetActive(true);
        return rotator;
    }
};

TEST_F(RotatorTest, TurnsAtItsPeriodOnItsClock) {
    using Clock = Rotator::TimeScale;
    struct Case {
        const char* what;
        Clock clock;
        float period;
        Rotator::Side side;
        float timeScale;
        float degrees;  // about Z in one second of real time
    };
    // At half speed, one real second is 0.5 on the scaled clock: 360 / 4 * 0.5 = 45, negative for
    // clockwise. The unscaled physics clock gives the full 90 at the same time scale, yet 0 when
    // paused, because no physics steps run then.
    const Case cases[] = {
        {"defaults", Clock::Scaled, 1, Rotator::Side::Clockwise, 1, -360},
        {"paused", Clock::Scaled, 1, Rotator::Side::Clockwise, 0, 0},
        {"four seconds a turn", Clock::Scaled, 4, Rotator::Side::CounterClockwise, 1, 90},
        {"half speed", Clock::Scaled, 4, Rotator::Side::Clockwise, 0.5f, -45},
        {"real time, paused", Clock::Unscaled, 4, Rotator::Side::CounterClockwise, 0, 90},
        {"physics steps", Clock::Fixed, 4, Rotator::Side::CounterClockwise, 1, 90},
        {"physics steps, paused", Clock::Fixed, 4, Rotator::Side::CounterClockwise, 0, 0},
        {"real physics time, paused", Clock::FixedUnscaled, 4, Rotator::Side::Clockwise, 0, 0},
        {"real physics time", Clock::FixedUnscaled, 4, Rotator::Side::Clockwise, 0.5f, -90},
        {"smoothed", Clock::Smooth, 4, Rotator::Side::CounterClockwise, 1, 90},
    };
    for (const Case& c : cases) {
        // Goes back to normal speed first: the case before may have left the scale at 0, and the
        // warm-up below needs time to pass.
        engine::Time::SetTimeScale(1);
        Rotator& rotator = MakeRotator(c.clock, c.period, c.side);
        Simulate(1);  // into its stride: started, physics steps running, smoothing settled
        engine::Time::SetTimeScale(c.timeScale);
        float turned = 0;
        // Read after the warm-up, so the turning done there is not counted.
        float last = rotator.GetTransform().EulerAngles().z;
        for (int frame = 0; frame < 50; ++frame) {
            Tick(0.02f);
            const float now = rotator.GetTransform().EulerAngles().z;
            // Adds up small signed differences. Start and end angles alone would show 0 for the
            // full turn of the first case; at 7.2 degrees a frame, DeltaAngle cannot mistake the
            // direction.
            turned += Mathf::DeltaAngle(last, now);
            last = now;
        }
        EXPECT_NEAR(turned, c.degrees, 0.05f) << c.what;
        engine::DestroyImmediate(rotator.Owner());
    }
}

TEST_F(RotatorTest, EnablingSetsTheStartAngleOnItsAxisAlone) {
    auto& object = Create("spinner");
    object.SetActive(false);
    // Three different angles, so that a change to the wrong axis would show. Only Y, the chosen
    // axis, goes from 30 to 90.
    object.GetTransform().SetLocalEulerAngles({10, 30, 20});
    auto& rotator = object.AddComponent<Rotator>();
    rotator.axis = Rotator::Axis::Y;
    rotator.startAngle = 90;
    rotator.timeToPerformCompleteRotation = 4;
    object.SetActive(true);
    const Vector3 angles = object.GetTransform().LocalEulerAngles();
    EXPECT_NEAR(angles.x, 10, 1e-3f);
    EXPECT_NEAR(angles.y, 90, 1e-3f);
    EXPECT_NEAR(angles.z, 20, 1e-3f);
    // 360 / 4 = 90. The speed carries no sign, although the default side is clockwise.
    EXPECT_FLOAT_EQ(rotator.RotationSpeed(), 90);
}

TEST_F(RotatorTest, TheAxisIsTakenInTheWorldOrInItsOwnSpace) {
    // A quarter turn about Y takes the object's own X axis away from the world's. From an
    // unrotated start, both spaces would give the same result.
    const Quaternion start = Quaternion::Euler(0, 90, 0);
    for (const Rotator::Space space : {Rotator::Space::World, Rotator::Space::Self}) {
        auto& object = Create("spinner");
        object.SetActive(false);
        object.GetTransform().SetRotation(start);
        auto& rotator = object.AddComponent<Rotator>();
        rotator.axis = Rotator::Axis::X;
        rotator.relativeTo = space;
        rotator.timeToPerformCompleteRotation = 4;
        rotator.startAngle = 0;
        object.SetActive(true);
        Tick(0);  // started
        // Four steps of a quarter second at 90 degrees a second make the 90 degrees expected
        // below.
        Simulate(1, 0.25f);
        const Quaternion turn = Quaternion::AngleAxis(-90, Vector3::Right());
        // In a product of quaternions the right one applies first: a turn in the world goes on the
        // left of the starting rotation, a turn in the object's own space on the right.
        const Quaternion expected = space == Rotator::Space::World ? turn * start : start * turn;
        EXPECT_LT(Quaternion::Angle(object.GetTransform().Rotation(), expected), 0.01f)
            << (space == Rotator::Space::World ? "world" : "self");
        engine::DestroyImmediate(object);
    }
}

TEST_F(RotatorTest, APeriodOfZeroStandsStill) {
    Rotator& rotator = MakeRotator(Rotator::TimeScale::Scaled, 0, Rotator::Side::Clockwise);
    // Dividing a full turn by a period of 0 would give an infinite speed, and one NaN would spoil
    // the rotation for good.
    Simulate(0.1f);
    const Quaternion q = rotator.GetTransform().Rotation();
    EXPECT_EQ(q, Quaternion::Identity()) << "not NaN";
}

}  // namespace
