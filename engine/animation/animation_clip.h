#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/animation_curve.h"

namespace engine {

class TypeInfo;

// What one curve of a clip drives: an axis of the local position, rotation (Euler angles, in
// degrees) or scale of an object, or a float field of one of its components. The object is named
// by its path below the animated one ("Body/Head"; empty for the animated object itself).
struct AnimationCurveBinding {
    // The transform's properties a curve can drive, and the field of a component.
    enum class Channel : std::uint8_t {
        PositionX,
        PositionY,
        PositionZ,
        RotationX,
        RotationY,
        RotationZ,
        ScaleX,
        ScaleY,
        ScaleZ,
        Field,
    };

    // Authored.
    std::string path;
    std::string component;  // a registered component type; empty for the transform
    std::string property;   // "localPosition.y", "localEulerAngles.z", "localScale.x", or a field
    AnimationCurve curve;

    // Worked out as the clip is read.
    Channel channel = Channel::Field;
    const TypeInfo* componentType = nullptr;
};

// A call made when a clip's time passes `time`: `method` of every component of the animated
// object that registered one by that name, with the parameter that fits its signature (a float,
// an int or bool, a text, or none).
struct AnimationEvent {
    float time = 0;
    std::string method;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

// Curves over time and the events along them: authored content, shared by every animator and
// animation player that plays it.
class AnimationClip : public Asset {
public:
    float length = 0;  // seconds; 0 takes the time of the last key or event
    bool loop = false;
    std::vector<AnimationCurveBinding> curves;
    std::vector<AnimationEvent> events;  // kept in time order

    // The authored length, else the time of the last key or event (0 for an empty clip).
    float Length() const { return length > 0 ? length : derivedLength_; }

private:
    friend struct AnimationClipChecks;
    float derivedLength_ = 0;
};

// The transform channel a property text names ("localPosition.y"); false for any other text.
bool ParseTransformProperty(std::string_view property, AnimationCurveBinding::Channel& channel);

}  // namespace engine
