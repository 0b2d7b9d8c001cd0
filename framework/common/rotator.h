#pragma once

#include "engine/core/component.h"

namespace Quillfen::CommonTools::Utils {

// Spins its object about one axis, one full turn every `timeToPerformCompleteRotation` seconds of
// the chosen clock, from `startAngle` set at every enabling.
class Rotator : public engine::Component {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    // The value is the sign applied to the angle.
    enum class Side { Clockwise = -1, CounterClockwise = 1 };
    // Scaled, Unscaled and Smooth turn every frame; Fixed and FixedUnscaled every physics step.
    enum class TimeScale { Scaled = 0, Unscaled = 1, Fixed = 2, FixedUnscaled = 3, Smooth = 4 };
    // The space the axis is taken in.
    enum class Space { World, Self };

    Axis axis = Axis::Z;                      // authored
    Side rotationSide = Side::Clockwise;      // authored
    float startAngle = 0;                     // authored: degrees, 0 to 360
    float timeToPerformCompleteRotation = 1;  // authored: seconds, at least 0
    Space relativeTo = Space::World;          // authored
    TimeScale timeScale = TimeScale::Scaled;  // authored

    // Degrees a second, 360 / timeToPerformCompleteRotation, set at every enabling.
    float RotationSpeed() const { return _rotationSpeed; }

    void OnEnable() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;

private:
    void SetStartAngle();
    void Rotate(float seconds);

    float _rotationSpeed = 1;
};

}  // namespace Quillfen::CommonTools::Utils
