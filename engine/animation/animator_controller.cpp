/*
 * Registers the parts of an animator graph with the content system and checks each graph as it is
 * read. The checks turn the names that link parameters, states, transitions and conditions into
 * indices and hashes stored beside them. Animator uses those indices without testing them, so a
 * graph has to pass here before it is played. States are checked before the transitions that refer
 * to them, and the parameters before everything else.
 */
#include "engine/animation/animator_controller.h"

#include <fmt/core.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/content/field_range.h"
#include "engine/content/registration.h"

namespace engine {
namespace {

using ParameterType = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// Carries the article, since the text goes straight into the sentence CheckCondition reports.
std::string_view TypeText(ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return "a float";
        case ParameterType::Int:
            return "an int";
        case ParameterType::Bool:
            return "a bool";
        case ParameterType::Trigger:
            return "a trigger";
    }
    return "?";
}

// Allows only the pairs for which Animator reads the slot that the parameter's setter writes.
// Equals and NotEqual compare the int slot, which SetFloat never touches, so a float would be
// tested against its unrelated default int. A new mode has to be added both here and in the
// animator's switch.
bool ModeFits(Mode mode, ParameterType type) {
    switch (mode) {
        case Mode::If:
            return type == ParameterType::Bool || type == ParameterType::Trigger;
        case Mode::IfNot:
            // A trigger can be tested for being set, but not for being unset.
            return type == ParameterType::Bool;
        case Mode::Greater:
        case Mode::Less:
            return type == ParameterType::Float || type == ParameterType::Int;
        case Mode::Equals:
        case Mode::NotEqual:
            return type == ParameterType::Int;
    }
    return false;
}

// Returns the first state of that name, or -1. CheckLayer relies on getting the first to notice
// duplicates.
int StateIndex(const AnimatorControllerLayer& layer, std::string_view name) {
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
        if (layer.states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// The names inside a graph link its parts: each is looked up once, as the graph is read, and a
// name that leads nowhere is refused where it is written.
struct AnimatorControllerChecks {
    // Takes the graph as non-const because checking also fills in the derived fields.
    static void Check(AnimatorController& graph, ContentReader& reader) {
        CheckParameters(graph, reader);
        // The results of At are held in named locals so that they live to the end of their block.
        // The bare blocks further down end one key's local before the next key's begins.
        auto scope = reader.At("layers");
        if (graph.layers.empty()) reader.Fail("an animator graph needs at least one layer");
        for (std::size_t i = 0; i < graph.layers.size(); ++i) {
            auto at = reader.At(i);
            CheckLayer(graph, graph.layers[i], reader);
        }
    }

    static void CheckParameters(AnimatorController& graph, ContentReader& reader) {
        auto scope = reader.At("parameters");
        for (std::size_t i = 0; i < graph.parameters.size(); ++i) {
            auto at = reader.At(i);
            AnimatorControllerParameter& parameter = graph.parameters[i];
            auto name = reader.At("name");
            if (parameter.name.empty()) reader.Fail("a parameter needs a name");
            // Looks only at earlier entries, so the second of two equal names is the one reported.
            for (std::size_t j = 0; j < i; ++j) {
                if (graph.parameters[j].name == parameter.name)
                    reader.Fail(
                        fmt::format("the parameter '{}' is declared twice", parameter.name));
            }
            // Has to be the function the setters use, since they find a parameter by comparing
            // this hash.
            parameter.nameHash = Animator::StringToHash(parameter.name);
        }
    }

    static void CheckLayer(AnimatorController& graph, AnimatorControllerLayer& layer,
                           ContentReader& reader) {
        {
            auto scope = reader.At("states");
            // Also guarantees that index 0, the default when none is named, exists.
            if (layer.states.empty()) reader.Fail("a layer needs at least one state");
            for (std::size_t i = 0; i < layer.states.size(); ++i) {
                auto at = reader.At(i);
                AnimatorState& state = layer.states[i];
                auto name = reader.At("name");
                if (state.name.empty()) reader.Fail("a state needs a name");
                // With 'Run' at positions 0 and 2, the search from position 2 returns 0, and the
                // mismatch shows the repeat.
                if (StateIndex(layer, state.name) != static_cast<int>(i))
                    reader.Fail(fmt::format("the state '{}' is declared twice", state.name));
                state.nameHash = Animator::StringToHash(state.name);
            }
        }
        // A layer that names no default starts in its first state.
        layer.defaultStateIndex = 0;
        if (!layer.defaultState.empty()) {
            auto scope = reader.At("defaultState");
            layer.defaultStateIndex = StateIndex(layer, layer.defaultState);
            if (layer.defaultStateIndex < 0)
                reader.Fail(
                    fmt::format("there is no state '{}' in this layer", layer.defaultState));
        }
        // By now the state names are known to be present and unique, so each name in a transition
        // can mean only one state.
        CheckTransitions(graph, layer, layer.transitions, false, "transitions", reader);
        CheckTransitions(graph, layer, layer.anyStateTransitions, true, "anyStateTransitions",
                         reader);
    }

    // Resolves the ends of each transition and then its conditions. One routine serves both lists,
    // and anyState decides whether a source must be given or must be left out.
    static void CheckTransitions(const AnimatorController& graph,
                                 const AnimatorControllerLayer& layer,
                                 std::vector<AnimatorStateTransition>& transitions, bool anyState,
                                 const char* key, ContentReader& reader) {
        auto scope = reader.At(key);
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            auto at = reader.At(i);
            AnimatorStateTransition& transition = transitions[i];
            {
                auto from = reader.At("from");
                if (anyState && !transition.from.empty())
                    reader.Fail("an any-state transition comes from every state: it names none");
                // The source index is filled in only for ordinary transitions; Animator does not
                // read it for those from any state.
                if (!anyState) {
                    transition.fromIndex = StateIndex(layer, transition.from);
                    if (transition.fromIndex < 0)
                        reader.Fail(
                            fmt::format("there is no state '{}' in this layer", transition.from));
                }
            }
            {
                auto to = reader.At("to");
                transition.toIndex = StateIndex(layer, transition.to);
                if (transition.toIndex < 0)
                    reader.Fail(fmt::format("there is no state '{}' in this layer", transition.to));
            }
            if (!transition.hasExitTime && transition.conditions.empty()) {
                reader.Fail(
                    "a transition needs an exit time or a condition, or it would be taken "
                    "every frame");
            }
            // Opened after the two ends are done, so that a problem in a condition is reported
            // under its own position in this list.
            auto conditions = reader.At("conditions");
            for (std::size_t c = 0; c < transition.conditions.size(); ++c) {
                auto condition = reader.At(c);
                CheckCondition(graph, transition.conditions[c], reader);
            }
        }
    }

    static void CheckCondition(const AnimatorController& graph, AnimatorCondition& condition,
                               ContentReader& reader) {
        auto scope = reader.At("parameter");
        // The index found here is used just below to read the parameter's type, so this relies on
        // Fail not returning for an unknown name.
        condition.parameterIndex = graph.FindParameter(condition.parameter);
        if (condition.parameterIndex < 0)
            reader.Fail(fmt::format("there is no parameter '{}'", condition.parameter));
        const ParameterType type =
            graph.parameters[static_cast<std::size_t>(condition.parameterIndex)].type;
        if (!ModeFits(condition.mode, type)) {
            // Takes the mode's name from the registry, so the message uses the same word the
            // content does. A mode without a registered name falls back to a general phrase.
            const EnumInfo* modes = TypeRegistry::Instance().FindEnum(typeid(Mode));
            const auto mode =
                modes ? modes->NameOf(static_cast<int>(condition.mode)) : std::nullopt;
            reader.Fail(fmt::format("'{}' is {}, which a condition cannot test with {}",
                                    condition.parameter, TypeText(type),
                                    mode ? std::string(*mode) : std::string("this mode")));
        }
    }
};

// The lookup behind each parameter call of Animator: a linear search by hash that gives -1 for an
// unknown id. It depends on the hashes CheckParameters has filled in.
int AnimatorController::FindParameter(int nameHash) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

// Compares the text itself, so conditions can be resolved without the hashes.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// These strings are the words content uses for the values, so changing one breaks graphs that
// already contain it.
ENGINE_REGISTER_ENUM(AnimatorControllerParameterType, "AnimatorControllerParameterType",
                     {{"Float", ParameterType::Float},
                      {"Int", ParameterType::Int},
                      {"Bool", ParameterType::Bool},
                      {"Trigger", ParameterType::Trigger}});

ENGINE_REGISTER_ENUM(AnimatorConditionMode, "AnimatorConditionMode",
                     {{"If", Mode::If},
                      {"IfNot", Mode::IfNot},
                      {"Greater", Mode::Greater},
                      {"Less", Mode::Less},
                      {"Equals", Mode::Equals},
                      {"NotEqual", Mode::NotEqual}});

ENGINE_REGISTER_TYPE(AnimatorControllerParameter, "AnimatorControllerParameter") {
    using P = AnimatorControllerParameter;
    // The hash is left out because it is derived from the name. All three defaults are copied at
    // binding but the type decides which one is read; a trigger starts from defaultBool.
    type.Field("name", &P::name)
        .Field("type", &P::type)
        .Field("defaultFloat", &P::defaultFloat)
        .Field("defaultInt", &P::defaultInt)
        .Field("defaultBool", &P::defaultBool);
}

ENGINE_REGISTER_TYPE(AnimatorCondition, "AnimatorCondition") {
    type.Field("parameter", &AnimatorCondition::parameter)
        .Field("mode", &AnimatorCondition::mode)
        .Field("threshold", &AnimatorCondition::threshold);
}

ENGINE_REGISTER_TYPE(AnimatorStateTransition, "AnimatorStateTransition") {
    using T = AnimatorStateTransition;
    // Each range belongs to the field before it. Exit time has no upper limit because values above
    // 1 count whole loops, and a duration of 0 means an immediate change of state.
    type.Field("from", &T::from)
        .Field("to", &T::to)
        .Field("conditions", &T::conditions)
        .Field("hasExitTime", &T::hasExitTime)
        .Field("exitTime", &T::exitTime)
        .With(Range::From(0))
        .Field("duration", &T::duration)
        .With(Range::From(0))
        .Field("canTransitionToSelf", &T::canTransitionToSelf);
}

ENGINE_REGISTER_TYPE(AnimatorState, "AnimatorState") {
    // Speed has no range: 0 holds the state's clock still and a negative value runs it backwards.
    type.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("behaviours", &AnimatorState::behaviours);
}

ENGINE_REGISTER_TYPE(AnimatorControllerLayer, "AnimatorControllerLayer") {
    using L = AnimatorControllerLayer;
    // The weight range matches the clamp in SetLayerWeight. For the first layer the value is not
    // used, as that one has full weight.
    type.Field("name", &L::name)
        .Field("defaultWeight", &L::defaultWeight)
        .With(Range::From(0, 1))
        .Field("defaultState", &L::defaultState)
        .Field("states", &L::states)
        .Field("transitions", &L::transitions)
        .Field("anyStateTransitions", &L::anyStateTransitions);
}

ENGINE_REGISTER_TYPE(AnimatorController, "AnimatorController") {
    // The check is attached to the whole graph rather than to its parts, because conditions in a
    // layer refer to parameters that only the graph holds.
    type.Field("parameters", &AnimatorController::parameters)
        .Field("layers", &AnimatorController::layers)
        .Validate(&AnimatorControllerChecks::Check);
}

}  // namespace engine
