/*
 * Turns the curves of clips into poses. Bind resolves each curve to a slot in `transforms_` or
 * `fields_`, shared by the clips that drive the same thing, and a slot keeps the rest value it
 * found when it was made. A frame then runs Begin, which loads the rest values, Blend for each
 * clip playing, which mixes samples into what earlier calls left, and Apply, which writes the
 * result to the objects. FireEvents stands apart: it is static, reads the clip itself and calls
 * methods by name, so objects and clip may change under it.
 */
#include "engine/animation/animated_channels.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

using Channel = AnimationCurveBinding::Channel;

// A frame that runs through a tiny looping clip many times calls its events for this many loops.
constexpr double kMaxLoopsPerFrame = 100;

Transform* Below(Transform& root, const std::string& path) {
    return path.empty() ? &root : root.Find(path);
}

// The first match in component order wins: of two components of the type, only the first is
// animated.
Component* ComponentOfType(SceneObject& object, const TypeInfo& type) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        if (component.Type() && component.Type()->IsA(type)) return &component;
    }
    return nullptr;
}

// Exactly the same numbers, unlike ==, which allows for rounding.
bool Same(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Where a clip stands after `seconds` of play: wrapped when it loops, held at its ends when not.
float ClipTime(double seconds, float length, bool loop) {
    // A clip with no length is sampled at 0, which also keeps the loop case below from dividing by
    // zero.
    if (length <= 0) return 0;
    if (!loop) return static_cast<float>(std::clamp(seconds, 0.0, static_cast<double>(length)));
    // 5 s into a looping clip of 2 s gives 5 - 2 × 2 = 1, and 4 s gives 0, not 2. The sum is done
    // in double and narrowed last, so that a long play time costs less precision.
    return static_cast<float>(seconds - length * std::floor(seconds / length));
}

// Where a float field of the component lives: its owner is the class that declares the field.
float* FloatField(Component& component, const TypeInfo& type, const std::string& name) {
    // Climbs from the bound type to its bases, so a field declared again in a derived class hides
    // the one of the base.
    for (const TypeInfo* t = &type; t; t = t->Base()) {
        for (const FieldInfo& field : t->Fields()) {
            if (field.name == name) return field.access->FloatIn(t->FieldOwner(component));
        }
    }
    return nullptr;
}

// The parameters an event hands a method of that signature; false when it has no way to.
bool EventArguments(const AnimationEvent& event, const MethodInfo& method, Value& argument) {
    // `argument` stays as it is: CallEvent passes an empty span to such a method.
    if (method.Arity() == 0) return true;
    if (method.Arity() > 1) return false;
    const std::string_view type = method.parameterTypes[0];
    if (type == "float") {
        argument = event.floatParameter;
    } else if (type == "int") {
        argument = event.intParameter;
    } else if (type == "bool") {
        argument = event.intParameter != 0;
    } else if (type == "string") {
        argument = event.stringParameter;
    } else {
        return false;
    }
    return true;
}

void CallEvent(const AnimationClip& clip, const AnimationEvent& event, SceneObject& receiver) {
    int received = 0;
    // Taken before any method runs: each turn of the loop looks the object up by this id instead
    // of going through `receiver`, and reads the component count afresh.
    const ObjectId receiverId = receiver.Id();
    for (std::size_t i = 0;; ++i) {
        // A method may destroy components, or the object itself.
        auto* object = dynamic_cast<SceneObject*>(ObjectTable::Find(receiverId));
        if (!object || i >= object->ComponentCount()) break;
        Component& component = object->ComponentAt(i);
        const TypeInfo* type = component.Type();
        const MethodInfo* method = type ? type->FindMethod(event.method) : nullptr;
        if (!method || !component.IsActiveAndEnabled()) continue;
        // Counted before the arguments are checked, so a method with the wrong signature logs the
        // error below but not the missing receiver as well. A component that is not active and
        // enabled does not count.
        ++received;
        Value argument;
        if (!EventArguments(event, *method, argument)) {
            Log::Error(fmt::format("the animation event '{}' of clip '{}' cannot call {}.{}: it "
                                   "passes one float, int, bool or text",
                                   event.method, clip.Name(), type->Name(), event.method),
                       &component);
            continue;
        }
        // 0 or 1 once EventArguments has agreed, so the span covers nothing or the one `argument`.
        const std::size_t count = method->Arity();
        SafeCall(&component,
                 [&] { method->invoke(component, std::span<const Value>(&argument, count)); });
    }
    if (received == 0) {
        Log::Warning(fmt::format("the animation event '{}' of clip '{}' has no receiver",
                                 event.method, clip.Name()),
                     &receiver);
    }
}

}  // namespace

// Finds the transform's slot or adds one. The rest pose is read only when the slot is made, so a
// second clip on the same transform, even one bound in mid-play, shares the pose saved for the
// first.
int AnimatedChannels::TransformSlot(Transform& transform) {
    for (std::size_t i = 0; i < transforms_.size(); ++i) {
        if (transforms_[i].transform.Get() == &transform) return static_cast<int>(i);
    }
    TransformTarget target;
    target.transform = transform;
    target.rest[0] = transform.LocalPosition();
    target.rest[1] = transform.LocalEulerAngles();
    target.rest[2] = transform.LocalScale();
    transforms_.push_back(target);
    return static_cast<int>(transforms_.size() - 1);
}

int AnimatedChannels::FieldSlot(Component& component, float* field) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // The address alone is not enough: once a component is gone, another may take the same
        // memory, so the id must match too.
        if (fields_[i].field == field && fields_[i].component == component.Id())
            return static_cast<int>(i);
    }
    fields_.push_back(FieldTarget{component.Id(), field, *field, *field});
    return static_cast<int>(fields_.size() - 1);
}

int AnimatedChannels::Bind(const AnimationClip& clip, Transform& root) {
    BoundClip bound;
    bound.length = clip.Length();
    bound.loop = clip.loop;
    for (const AnimationCurveBinding& binding : clip.curves) {
        Transform* object = Below(root, binding.path);
        if (!object) continue;
        if (binding.channel != Channel::Field) {
            // Channel values serve directly as axes, so the enum must keep position, rotation and
            // scale in this order, each as x, y, z: RotationY is 4.
            bound.curves.push_back(BoundCurve{binding.curve, TransformSlot(*object),
                                              static_cast<int>(binding.channel)});
            continue;
        }
        Component* component = binding.componentType
                                   ? ComponentOfType(object->Owner(), *binding.componentType)
                                   : nullptr;
        float* storage =
            component ? FloatField(*component, *binding.componentType, binding.property) : nullptr;
        if (!storage) continue;
        bound.curves.push_back(BoundCurve{binding.curve, FieldSlot(*component, storage), -1});
    }
    // Added even when no curve found its target, so that each call yields a new index. Animation
    // relies on this to keep `bound_` in step.
    clips_.push_back(std::move(bound));
    return static_cast<int>(clips_.size() - 1);
}

// Indices from earlier Bind calls must be dropped after this, as numbering starts at 0 again. The
// objects keep the pose they have.
void AnimatedChannels::Clear() {
    transforms_.clear();
    fields_.clear();
    clips_.clear();
}

// Resets `value` alone. `driven` stays set, so a part that no clip playing now touches is still
// taken back to its rest value by Apply.
void AnimatedChannels::Begin() {
    for (TransformTarget& target : transforms_) {
        for (int i = 0; i < 3; ++i) target.value[i] = target.rest[i];
    }
    for (FieldTarget& target : fields_) target.value = target.rest;
}

// The reference points into a vector, so it must not be kept across the adding of a slot.
float& AnimatedChannels::ValueOf(const BoundCurve& curve) {
    if (curve.axis < 0) return fields_[static_cast<std::size_t>(curve.target)].value;
    TransformTarget& target = transforms_[static_cast<std::size_t>(curve.target)];
    // Axis 4 is part 4 / 3 = 1, the rotation, and 4 % 3 = 1, its y; `driven` gains the bit 1 << 1
    // = 2.
    target.driven |= static_cast<std::uint8_t>(1u << (curve.axis / 3));
    Vector3& v = target.value[curve.axis / 3];
    switch (curve.axis % 3) {
        case 0:
            return v.x;
        case 1:
            return v.y;
        default:
            return v.z;
    }
}

void AnimatedChannels::Blend(int clip, double seconds, float weight) {
    // A clip without weight must not reach ValueOf, which would mark its parts as driven.
    if (clip < 0 || static_cast<std::size_t>(clip) >= clips_.size() || weight <= 0) return;
    const BoundClip& bound = clips_[static_cast<std::size_t>(clip)];
    const float time = ClipTime(seconds, bound.length, bound.loop);
    for (const BoundCurve& curve : bound.curves) {
        float& value = ValueOf(curve);
        // The order of calls matters: from a rest of 2, a sample of 10 at weight 0.5 gives 6, then
        // a sample of 0 at 0.25 gives 4.5. A weight of 1 replaces what was mixed before.
        value += (curve.curve.Evaluate(time) - value) * weight;
    }
}

void AnimatedChannels::Apply() {
    for (TransformTarget& target : transforms_) {
        // Only a part whose value moved is written: a limb that holds still costs nothing, not
        // even a look at its transform. (So a script that moves an animated part keeps it where
        // it put it until the clip moves it again.)
        const auto due = [&](int part) {
            // Until a part's `wrote` bit is set, `written` holds nothing that was sent to the
            // object, so the first write skips the comparison.
            return (target.driven & (1u << part)) &&
                   (!(target.wrote & (1u << part)) ||
                    !Same(target.value[part], target.written[part]));
        };
        const bool position = due(0), rotation = due(1), scale = due(2);
        if (!position && !rotation && !scale) continue;
        Transform* transform = target.transform.Get();
        if (!transform) continue;
        if (position) transform->SetLocalPosition(target.value[0]);
        if (rotation) transform->SetLocalRotation(Quaternion::Euler(target.value[1]));
        if (scale) transform->SetLocalScale(target.value[2]);
        // Copying all three parts does no harm: one that was not due either equals its `written`
        // value already or is not driven, and then its `wrote` bit stays clear.
        for (int part = 0; part < 3; ++part) target.written[part] = target.value[part];
        target.wrote |= static_cast<std::uint8_t>((position ? 1u : 0u) | (rotation ? 2u : 0u) |
                                                  (scale ? 4u : 0u));
    }
    for (FieldTarget& target : fields_) {
        // `field` points into the component, so the lookup by id must come first. Unlike a
        // transform part, a field is written by every Apply, so a value set by a script lasts only
        // until the next one.
        if (ObjectTable::Find(target.component)) *target.field = target.value;
    }
}

void AnimatedChannels::FireEvents(const AnimationClip& clip, double from, double to,
                                  bool throughEnd, SceneObject& receiver) {
    if (clip.events.empty() || !(to > from || throughEnd)) return;
    const double length = clip.Length();
    // Leaving out `to` gives an event on the border of two frames to the later one alone. A clip
    // that ends has no later frame, hence `throughEnd`: an event at 1.0 is then due in a last
    // frame from 0.9 to 1.0.
    const auto due = [&](double t) { return t >= from && (t < to || (throughEnd && t <= to)); };
    if (!clip.loop || length <= 0) {
        for (const AnimationEvent& event : clip.events) {
            if (due(event.time)) CallEvent(clip, event, receiver);
        }
        return;
    }
    const double first = std::floor(from / length);
    // Going from 1.8 to 2.3 in a clip of 2 s visits loops 0 and 1: an event at 1.9 is due in loop
    // 0, and one at 0.1 in loop 1, at 2.1.
    const double last = std::min(std::floor(to / length), first + kMaxLoopsPerFrame);
    const ObjectId clipId = clip.Id();
    for (double loop = first; loop <= last; ++loop) {
        for (std::size_t i = 0; i < clip.events.size(); ++i) {
            // A receiver may release the clip.
            if (!ObjectTable::Find(clipId)) return;
            if (due(loop * length + clip.events[i].time)) CallEvent(clip, clip.events[i], receiver);
        }
    }
}

}  // namespace engine
