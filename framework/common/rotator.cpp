/*
 * Turns an object's transform a little on each tick of a chosen clock. Enabling sets the starting
 * angle and works out the speed; after that the frame update or the physics step, depending on the
 * clock, passes its elapsed seconds to one shared routine that applies the turn.
 */
#include "framework/common/rotator.h"

#include <cmath>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Quillfen::CommonTools::Utils {
namespace {

engine::Vector3 UnitVector(Rotator::Axis axis) {
    switch (axis) {
        case Rotator::Axis::X:
            return {1, 0, 0};
        case Rotator::Axis::Y:
            return {0, 1, 0};
        case Rotator::Axis::Z:
            break;
    }
    // Z leaves the switch to return here, so a value outside the enumeration also gets the Z axis
    // and every path returns a vector.
    return {0, 0, 1};
}

}  // namespace

void Rotator::OnEnable() {
    SetStartAngle();
    // Worked out only here, so a period changed while the component is enabled takes effect at the
    // next enabling. A period of 4 seconds gives 90 degrees a second.
    _rotationSpeed = 360.0f / timeToPerformCompleteRotation;
}

void Rotator::SetStartAngle() {
    engine::Transform& transform = GetTransform();
    // All three angles are read and written back together, so that only the one about the chosen
    // axis is replaced.
    engine::Vector3 angles = transform.LocalEulerAngles();
    switch (axis) {
        case Axis::X:
            angles.x = startAngle;
            break;
        case Axis::Y:
            angles.y = startAngle;
            break;
        case Axis::Z:
            angles.z = startAngle;
            break;
    }
    transform.SetLocalEulerAngles(angles);
}

void Rotator::OnUpdate() {
    switch (timeScale) {
        case TimeScale::Scaled:
            Rotate(engine::Time::DeltaTime());
            break;
        case TimeScale::Unscaled:
            Rotate(engine::Time::UnscaledDeltaTime());
            break;
        case TimeScale::Smooth:
            Rotate(engine::Time::SmoothDeltaTime());
            break;
        // These two clocks are served by OnPhysicsStep; turning here as well would count their
        // time twice.
        case TimeScale::Fixed:
        case TimeScale::FixedUnscaled:
            break;
    }
}

void Rotator::OnPhysicsStep() {
    if (timeScale == TimeScale::Fixed) Rotate(engine::Time::FixedDeltaTime());
    if (timeScale == TimeScale::FixedUnscaled) Rotate(engine::Time::FixedUnscaledDeltaTime());
}

void Rotator::Rotate(float seconds) {
    // The side supplies the sign: at 90 degrees a second, half a second clockwise gives 90 * 0.5 *
    // -1 = -45 degrees. With an infinite speed, a tick of 0 seconds gives NaN, which the check
    // below catches too.
    const float degrees = _rotationSpeed * seconds * static_cast<float>(rotationSide);
    // A period of 0 would turn by an infinite angle, which no rotation can hold: it stands still
    // rather than poison the transform with NaNs.
    if (!std::isfinite(degrees)) return;
    const engine::Quaternion turn = engine::Quaternion::AngleAxis(degrees, UnitVector(axis));
    engine::Transform& transform = GetTransform();
    if (relativeTo == Space::Self) {
        // The order of the product picks the space: the turn on the right acts about the object's
        // own axes, while on the left, in the other branch, it acts about the world's. Swapping
        // the factors would change the axis for any object that is already tilted.
        transform.SetLocalRotation(transform.LocalRotation() * turn);
    } else {
        transform.SetRotation(turn * transform.Rotation());
    }
}

ENGINE_REGISTER_ENUM(Rotator::Axis, "Rotator.Axis",
                     {{"X", Rotator::Axis::X}, {"Y", Rotator::Axis::Y}, {"Z", Rotator::Axis::Z}});
ENGINE_REGISTER_ENUM(Rotator::Side, "Rotator.Side",
                     {{"Clockwise", Rotator::Side::Clockwise},
                      {"CounterClockwise", Rotator::Side::CounterClockwise}});
ENGINE_REGISTER_ENUM(Rotator::TimeScale, "Rotator.TimeScale",
                     {{"Scaled", Rotator::TimeScale::Scaled},
                      {"Unscaled", Rotator::TimeScale::Unscaled},
                      {"Fixed", Rotator::TimeScale::Fixed},
                      {"FixedUnscaled", Rotator::TimeScale::FixedUnscaled},
                      {"Smooth", Rotator::TimeScale::Smooth}});
ENGINE_REGISTER_ENUM(Rotator::Space, "Rotator.Space",
                     {{"World", Rotator::Space::World}, {"Self", Rotator::Space::Self}});

// Each range belongs to the field named just before it. The period's range starts at 0, so Rotate
// has to cope with an infinite speed.
ENGINE_REGISTER_TYPE(Rotator, "Rotator") {
    type.Field("axis", &Rotator::axis)
        .Field("rotationSide", &Rotator::rotationSide)
        .Field("startAngle", &Rotator::startAngle)
        .With(engine::Range::From(0, 360))
        .Field("timeToPerformCompleteRotation", &Rotator::timeToPerformCompleteRotation)
        .With(engine::Range::From(0))
        .Field("relativeTo", &Rotator::relativeTo)
        .Field("timeScale", &Rotator::timeScale);
}

}  // namespace Quillfen::CommonTools::Utils
