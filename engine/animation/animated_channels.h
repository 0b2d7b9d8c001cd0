#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"

namespace engine {

class AnimationClip;
class Component;
class SceneObject;
class Transform;

// The values that the clips of one animated object drive: one channel per object and property
// that some clip animates, each starting every frame from the pose its object had when it was
// bound, so that a property the clips playing now leave alone goes back to that pose. Animators
// and animation players share it: bind their clips once, then every frame Begin, Blend each clip
// playing with its weight, and Apply. Only binding allocates.
class AnimatedChannels {
public:
    // Binds the clip's curves to the objects below `root` (curves whose object or component is
    // missing stay unbound) and returns the index Blend takes. The channels keep their own copy
    // of the curves: a frame reads nothing of the clip.
    int Bind(const AnimationClip& clip, Transform& root);
    void Clear();

    // Every channel back to its rest value.
    void Begin();
    // Mixes the clip's values after `seconds` of play (wrapped when it loops, held at its end
    // when not) into the channels it drives: value = value + (sampled - value) × weight.
    void Blend(int clip, double seconds, float weight);
    // Writes the channels whose values moved to their objects, skipping any destroyed meanwhile.
    void Apply();

    // Calls the clip's events whose times fall in [from, to) of its play time (seconds since it
    // started, not wrapped; a looping clip's events come once a loop), or in [from, to] when
    // `throughEnd` (the frame in which a clip that does not loop ends), on `receiver`'s components.
    static void FireEvents(const AnimationClip& clip, double from, double to, bool throughEnd,
                           SceneObject& receiver);

private:
    // A transform's local position, Euler angles and scale, which of the three clips drive,
    // and what was last written, so that a part that holds still is not written again.
    struct TransformTarget {
        Ref<Transform> transform;
        Vector3 rest[3];
        Vector3 value[3];
        Vector3 written[3];
        std::uint8_t driven = 0;
        std::uint8_t wrote = 0;
    };
    struct FieldTarget {
        ObjectId component;
        float* field = nullptr;
        float rest = 0;
        float value = 0;
    };
    struct BoundCurve {
        AnimationCurve curve;
        int target;  // into transforms_ for axes 0 to 8, into fields_ for a field
        int axis;    // position x, y, z, rotation x, y, z, scale x, y, z; -1 for a field
    };
    struct BoundClip {
        float length = 0;
        bool loop = false;
        std::vector<BoundCurve> curves;
    };

    int TransformSlot(Transform& transform);
    int FieldSlot(Component& component, float* field);
    float& ValueOf(const BoundCurve& curve);

    std::vector<TransformTarget> transforms_;
    std::vector<FieldTarget> fields_;
    std::vector<BoundClip> clips_;
};

}  // namespace engine
