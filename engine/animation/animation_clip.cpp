/*
 * Checks clips as they are read and works out what playing them needs. The registrations list the
 * authored fields; the clip's Validate hook runs Check, which resolves each curve through Bind to
 * a channel or a component type, tests and sorts the events, and stores the length to use when
 * none is authored. AnimatedChannels::Bind later goes by these results instead of the authored
 * names of channel and component.
 */
#include "engine/animation/animation_clip.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/type_registry.h"

namespace engine {

using Channel = AnimationCurveBinding::Channel;

namespace {

struct NamedChannel {
    std::string_view name;
    Channel channel;
};

// The texts are matched whole and with case, so "localposition.x" names nothing here.
constexpr NamedChannel kTransformChannels[] = {
    {"localPosition.x", Channel::PositionX},    {"localPosition.y", Channel::PositionY},
    {"localPosition.z", Channel::PositionZ},    {"localEulerAngles.x", Channel::RotationX},
    {"localEulerAngles.y", Channel::RotationY}, {"localEulerAngles.z", Channel::RotationZ},
    {"localScale.x", Channel::ScaleX},          {"localScale.y", Channel::ScaleY},
    {"localScale.z", Channel::ScaleZ},
};

}  // namespace

bool ParseTransformProperty(std::string_view property, Channel& channel) {
    for (const NamedChannel& named : kTransformChannels) {
        if (named.name == property) {
            channel = named.channel;
            return true;
        }
    }
    // `channel` keeps the value it came with.
    return false;
}

// What a clip's curves name is checked as it is read, so that a clip naming a property no
// object has is refused where it is written rather than failing to animate later.
struct AnimationClipChecks {
    static void Check(AnimationClip& clip, ContentReader& reader) {
        // Starts at 0, which becomes the derived length of a clip without keys or events. Last
        // keys at 0.5 and 2 with an event at 3 give 3.
        float last = 0;
        {
            auto scope = reader.At("curves");
            for (std::size_t i = 0; i < clip.curves.size(); ++i) {
                auto at = reader.At(i);
                AnimationCurveBinding& binding = clip.curves[i];
                Bind(binding, reader);
                // Looking at the last key alone counts on the curve holding its keys in time
                // order.
                if (!binding.curve.Keys().empty())
                    last = std::max(last, binding.curve.Keys().back().time);
            }
        }
        // The block above has closed the `curves` scope by now, so the two do not nest.
        auto scope = reader.At("events");
        for (std::size_t i = 0; i < clip.events.size(); ++i) {
            auto at = reader.At(i);
            const AnimationEvent& event = clip.events[i];
            if (event.method.empty()) {
                auto field = reader.At("method");
                reader.Fail("an animation event needs the name of the method it calls");
            }
            if (event.time < 0) {
                auto field = reader.At("time");
                reader.Fail("an animation event cannot come before the clip starts");
            }
            last = std::max(last, event.time);
        }
        // Sorted only after the checks, so that the index given to the reader is the authored one.
        // Being stable, the sort keeps events of equal time in their authored order, which is also
        // the order FireEvents calls them in.
        std::stable_sort(
            clip.events.begin(), clip.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        clip.derivedLength_ = last;
    }

    static void Bind(AnimationCurveBinding& binding, ContentReader& reader) {
        if (binding.component.empty()) {
            auto at = reader.At("property");
            if (!ParseTransformProperty(binding.property, binding.channel)) {
                reader.Fail(fmt::format(
                    "'{}' is no property of a transform: a curve drives localPosition, "
                    "localEulerAngles or localScale with .x, .y or .z, or names a component",
                    binding.property));
            }
            binding.componentType = nullptr;
            return;
        }
        const TypeInfo* type = TypeRegistry::Instance().Find(binding.component);
        if (!type || type->Kind() != TypeKind::Component) {
            auto at = reader.At("component");
            // Fail must not return here, as the code below goes through `type` without another
            // check.
            reader.Fail(fmt::format("unknown component type '{}'", binding.component));
        }
        const FieldInfo* field = type->FindField(binding.property);
        // A sampled curve is a float and FloatField hands out a float*, so a field that holds
        // anything else is refused.
        if (!field || !field->access->HoldsFloat()) {
            auto at = reader.At("property");
            reader.Fail(fmt::format("{} has no float field '{}'", type->Name(), binding.property));
        }
        binding.channel = Channel::Field;
        binding.componentType = type;
    }
};

// `channel` and `componentType` are left out: AnimationClipChecks::Bind works them out from the
// fields listed here.
ENGINE_REGISTER_TYPE(AnimationCurveBinding, "AnimationCurveBinding") {
    type.Field("path", &AnimationCurveBinding::path)
        .Field("component", &AnimationCurveBinding::component)
        .Field("property", &AnimationCurveBinding::property)
        .Field("curve", &AnimationCurveBinding::curve);
}

ENGINE_REGISTER_TYPE(AnimationEvent, "AnimationEvent") {
    type.Field("time", &AnimationEvent::time)
        .Field("method", &AnimationEvent::method)
        .Field("floatParameter", &AnimationEvent::floatParameter)
        .Field("intParameter", &AnimationEvent::intParameter)
        .Field("stringParameter", &AnimationEvent::stringParameter);
}

ENGINE_REGISTER_TYPE(AnimationClip, "AnimationClip") {
    // 0 is allowed and stands for no authored length: Length() then returns the derived one.
    type.Field("length", &AnimationClip::length)
        .With(Range::From(0))
        .Field("loop", &AnimationClip::loop)
        .Field("curves", &AnimationClip::curves)
        .Field("events", &AnimationClip::events)
        .Validate(&AnimationClipChecks::Check);
}

}  // namespace engine
