/*
 * Drives an animator graph on one object, from binding its clips to posing the result each frame.
 * Parameter calls and the frame update both pass through EnsureBound, which builds per-animator
 * values, layer clocks and clip bindings the first time a graph is seen, or again after Rebind.
 * Update then moves each layer's clock, fires clip events, starts or finishes transitions and
 * tells behaviours, and only afterwards blends the layers into one pose. The value, layer and
 * state vectors run parallel to the lists in the graph, so an index found in one is used in the
 * other, and nothing may be rebound while an update runs.
 */
#include "engine/animation/animator.h"

#include <fmt/core.h>

#include <cmath>
#include <limits>

#include "engine/animation/animation_system.h"
#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

using ParameterType = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// A function-local static, because Parameters returns a reference that has to outlive the call
// even when there is no graph.
const std::vector<AnimatorControllerParameter>& NoParameters() {
    static const std::vector<AnimatorControllerParameter> none;
    return none;
}

// A state's exit time is reached once it has played that far; a looping state reaches a point
// inside its loop once each loop, as it passes it.
bool ExitTimeReached(double previous, double now, float exitTime, bool loop) {
    // An exit time of 1 or more counts loops from the start of the state, so 2.5 is reached
    // halfway through the third loop and stays reached. The same holds for a clip that does not
    // loop.
    if (!loop || exitTime >= 1) return now >= exitTime;
    double threshold = std::floor(now) + exitTime;
    // Takes the latest threshold at or before now. With exitTime 0.9, previous 1.7 and now 2.1,
    // the sum is 2.9, which is still ahead, so 1.9 is used, and it lies between the two times. The
    // strict comparison on the previous side keeps a frame that lands exactly on the threshold
    // from counting again in the next one.
    if (threshold > now) threshold -= 1;
    return previous < threshold && threshold <= now;
}

std::string_view KindText(ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

}  // namespace

int Animator::StringToHash(std::string_view name) {
    // FNV-1a: stable across builds and platforms, so ids may be kept in content and recordings.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed, and the
        // same name would get different ids on different platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // Hashes from 2^31 upwards come out negative, so a negative id is an ordinary id and not an
    // error value.
    return static_cast<int>(hash);
}

void Animator::OnEnable() {
    AnimationSystem::Install(GetEngine()).Add(*this);
    // Bound now, as the level loads or the object is made, rather than by the first parameter
    // set in the first frame: binding looks up every curve's object by its path.
    EnsureBound();
}

// Looks the module up instead of installing it, so that disabling never adds a module. The
// binding, the parameter values and the layer clocks are kept, and an animator enabled again goes
// on from where it stopped.
void Animator::OnDisable() {
    if (auto* system = GetEngine().FindModule<AnimationSystem>()) system->Remove(*this);
}

void Animator::OnDestroy() {
    Release();
}

// Undoes a binding as a whole. The bound states hold indices into the channels, so neither may be
// cleared without the other, and clearing the bound id is what makes EnsureBound build everything
// again.
void Animator::Release() {
    // Only the copies made for this animator are in this list. A shared original that stood in for
    // a failed copy is not, and so is not destroyed here.
    for (const Ref<StateMachineBehaviour>& behaviour : ownBehaviours_) {
        if (StateMachineBehaviour* own = behaviour.Get()) Destroy(*own);
    }
    ownBehaviours_.clear();
    values_.clear();
    layers_.clear();
    states_.clear();
    channels_.Clear();
    boundController_ = {};
}

void Animator::Rebind() {
    // Only leaves a request, which the next EnsureBound outside an update carries out. A behaviour
    // may therefore call this in the middle of an update without pulling the layers from under it.
    // The parameters go back to their defaults as well.
    rebind_ = true;
}

bool Animator::EnsureBound() {
    AnimatorController* graph = controller.Get();
    // Behaviours and events can set parameters during an update, while UpdateLayer holds
    // references into the vectors, so nothing is rebuilt here. If one of them has swapped the
    // controller, the ids differ and the answer is false, since the values belong to the earlier
    // graph.
    if (updating_) return graph && graph->Id() == boundController_;
    if (!graph) {
        if (!boundController_.IsNone()) Release();
        return false;
    }
    if (graph->Id() == boundController_ && !rebind_) return true;
    Release();
    rebind_ = false;
    boundController_ = graph->Id();
    // Values keep the order of the graph's parameters, so the index from FindParameter and the one
    // stored in a condition both lead straight to a value.
    values_.resize(graph->parameters.size());
    for (std::size_t i = 0; i < graph->parameters.size(); ++i) {
        const AnimatorControllerParameter& parameter = graph->parameters[i];
        values_[i] = {parameter.defaultFloat, parameter.defaultInt, parameter.defaultBool};
    }
    auto* assets = GetEngine().Services().Get<AssetDatabase>();
    for (std::size_t l = 0; l < graph->layers.size(); ++l) {
        const AnimatorControllerLayer& layer = graph->layers[l];
        layers_.push_back(LayerState{});
        // The first layer is the base and has full weight whatever the graph says; SetLayerWeight
        // refuses to change it too.
        layers_.back().weight = l == 0 ? 1.0f : layer.defaultWeight;
        std::vector<BoundState>& bound = states_.emplace_back();
        for (const AnimatorState& state : layer.states) {
            BoundState& b = bound.emplace_back();
            if (const AnimationClip* clip = state.clip.Get()) {
                b.clip = channels_.Bind(*clip, GetTransform());
                // A state without a clip, or with one of no length, keeps the default length of 1.
                // Dividing by the length then stays defined, and such a state's exit time reads as
                // seconds.
                if (clip->Length() > 0) b.length = clip->Length();
                b.loop = clip->loop;
                b.events = !clip->events.empty();
            }
            for (const Ref<StateMachineBehaviour>& shared : state.behaviours) {
                StateMachineBehaviour* original = shared.Get();
                if (!original) continue;
                // Each animator gets its own copy so that data a behaviour keeps is not mixed
                // between animators. Without an asset database, or if copying fails, the original
                // is used instead.
                StateMachineBehaviour* own = original;
                if (assets) {
                    try {
                        own = &assets->Clone(*original);
                        ownBehaviours_.emplace_back(own);
                    } catch (const std::exception& error) {
                        Log::Warning(fmt::format("the behaviour '{}' of state '{}' is shared by "
                                                 "every animator: {}",
                                                 original->Name(), state.name, error.what()),
                                     this);
                    }
                }
                b.behaviours.emplace_back(own);
            }
        }
    }
    return true;
}

void Animator::Warn(std::string_view problem, int id, std::string_view name) const {
    const std::string who =
        name.empty() ? fmt::format("with hash {}", id) : fmt::format("'{}'", name);
    Log::Warning(fmt::format("Animator: parameter {} {}", who, problem), this);
}

// Finds the value behind an id, checking that the parameter exists and has exactly the asked type:
// an int is not accepted as a float. A failure is logged and gives null. The pointer leads into a
// vector that rebinding empties, so it should be used at once and not kept.
Animator::ParameterValue* Animator::Find(int id, ParameterType type, std::string_view name) {
    if (!EnsureBound()) {
        Log::Warning("Animator: there is no animator graph to set parameters of", this);
        return nullptr;
    }
    const AnimatorController& graph = *controller;
    const int index = graph.FindParameter(id);
    if (index < 0) {
        Warn("does not exist", id, name);
        return nullptr;
    }
    const AnimatorControllerParameter& parameter =
        graph.parameters[static_cast<std::size_t>(index)];
    if (parameter.type != type) {
        Warn(fmt::format("is a {}, not a {}", KindText(parameter.type), KindText(type)), id,
             parameter.name);
        return nullptr;
    }
    return &values_[static_cast<std::size_t>(index)];
}

// The text is hashed on every call and the lookup goes by the hash; the name is passed on only so
// that a warning can show it. The id overloads skip the hashing and warn with the number.
void Animator::SetFloat(std::string_view name, float value) {
    if (ParameterValue* p = Find(StringToHash(name), ParameterType::Float, name)) p->f = value;
}
void Animator::SetFloat(int id, float value) {
    if (ParameterValue* p = Find(id, ParameterType::Float, {})) p->f = value;
}
// A missing or mistyped parameter reads as zero, after a warning. Getters are not const because
// reading may be what binds the graph.
float Animator::GetFloat(std::string_view name) {
    const ParameterValue* p = Find(StringToHash(name), ParameterType::Float, name);
    return p ? p->f : 0.0f;
}
float Animator::GetFloat(int id) {
    const ParameterValue* p = Find(id, ParameterType::Float, {});
    return p ? p->f : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (ParameterValue* p = Find(StringToHash(name), ParameterType::Bool, name)) p->b = value;
}
void Animator::SetBool(int id, bool value) {
    if (ParameterValue* p = Find(id, ParameterType::Bool, {})) p->b = value;
}
bool Animator::GetBool(std::string_view name) {
    const ParameterValue* p = Find(StringToHash(name), ParameterType::Bool, name);
    return p && p->b;
}
bool Animator::GetBool(int id) {
    const ParameterValue* p = Find(id, ParameterType::Bool, {});
    return p && p->b;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (ParameterValue* p = Find(StringToHash(name), ParameterType::Int, name)) p->i = value;
}
void Animator::SetInteger(int id, int value) {
    if (ParameterValue* p = Find(id, ParameterType::Int, {})) p->i = value;
}
int Animator::GetInteger(std::string_view name) {
    const ParameterValue* p = Find(StringToHash(name), ParameterType::Int, name);
    return p ? p->i : 0;
}
int Animator::GetInteger(int id) {
    const ParameterValue* p = Find(id, ParameterType::Int, {});
    return p ? p->i : 0;
}
// Triggers share the bool slot of a value. One stays set, over many frames if need be, until a
// transition that tests it starts or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) {
    if (ParameterValue* p = Find(StringToHash(name), ParameterType::Trigger, name)) p->b = true;
}
void Animator::SetTrigger(int id) {
    if (ParameterValue* p = Find(id, ParameterType::Trigger, {})) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (ParameterValue* p = Find(StringToHash(name), ParameterType::Trigger, name)) p->b = false;
}
void Animator::ResetTrigger(int id) {
    if (ParameterValue* p = Find(id, ParameterType::Trigger, {})) p->b = false;
}

const std::vector<AnimatorControllerParameter>& Animator::Parameters() const {
    const AnimatorController* graph = controller.Get();
    return graph ? graph->parameters : NoParameters();
}

// Asks the graph itself, so the count is right even before binding, when GetLayerWeight still
// returns 0 for every layer.
int Animator::LayerCount() const {
    const AnimatorController* graph = controller.Get();
    return graph ? static_cast<int>(graph->layers.size()) : 0;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return 0;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Binding comes first because the layer list is empty until then and any index would be
    // refused. Layer 0 is refused in either case, and other weights are clamped, so 1.7 becomes 1.
    if (!EnsureBound() || layer <= 0 || static_cast<std::size_t>(layer) >= layers_.size()) return;
    layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

const Animator::BoundState& Animator::Bound(int layer, int state) const {
    return states_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)];
}

AnimatorStateInfo Animator::InfoOf(int layer, int state, double time) const {
    const AnimatorController* graph = controller.Get();
    // A next state of -1 means there is no transition. The id check covers a controller swapped
    // since the binding, whose layers and states these indices do not describe.
    if (!graph || state < 0 || boundController_ != graph->Id()) return {};
    const AnimatorState& authored =
        graph->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    const BoundState& bound = Bound(layer, state);
    AnimatorStateInfo info;
    info.name = authored.name;
    info.nameHash = authored.nameHash;
    info.speed = authored.speed * speed;
    // With a clip of 2 seconds, a state speed of 4 and an animator speed of 0.5, the joint speed
    // is 2 and the state lasts 1 second. Backward play uses the same length, and a speed of zero
    // reports the plain clip length rather than dividing by it.
    info.length = info.speed != 0 ? bound.length / std::abs(info.speed) : bound.length;
    // The clock already counts clip seconds, with speed applied, so it is divided by the unscaled
    // length. It is not wrapped: 3 seconds into a looping clip of 2 seconds gives 1.5.
    info.normalizedTime = static_cast<float>(time / bound.length);
    const AnimationClip* clip = authored.clip.Get();
    info.loop = clip && clip->loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return {};
    const LayerState& state = layers_[static_cast<std::size_t>(layer)];
    return InfoOf(layer, state.current, state.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return {};
    const LayerState& state = layers_[static_cast<std::size_t>(layer)];
    return InfoOf(layer, state.next, state.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && static_cast<std::size_t>(layer) < layers_.size() &&
           layers_[static_cast<std::size_t>(layer)].next >= 0;
}

void Animator::Update(float deltaTime) {
    if (!EnsureBound()) return;
    // Assets are destroyed at the end of a frame, never inside one: the graph stays for the update.
    graph_ = controller.Get();
    // Set before any layer moves, since entering a state already calls behaviours, which may come
    // back through the parameter methods.
    updating_ = true;
    // Layers run in order and share the parameters, so a trigger consumed by an earlier layer is
    // no longer set when a later one tests it. All layers move before any posing, so the pose
    // shows the states chosen in this frame.
    for (std::size_t i = 0; i < layers_.size(); ++i) UpdateLayer(static_cast<int>(i), deltaTime);
    channels_.Begin();
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const LayerState& layer = layers_[i];
        const int index = static_cast<int>(i);
        const auto play = [&](int state, double time, float weight) {
            channels_.Blend(Bound(index, state).clip, time, weight);
        };
        if (layer.current < 0) continue;
        play(layer.current, layer.time, layer.weight);
        if (layer.next >= 0) {
            // The incoming state is blended after the current one, with a growing share of the
            // layer's weight: at layer weight 0.5 and 0.1 of 0.4 seconds elapsed, it gets 0.125.
            // In the frame a transition starts, its share is 0.
            const float blend = layer.duration > 0 ? layer.elapsed / layer.duration : 1.0f;
            play(layer.next, layer.nextTime, layer.weight * std::min(blend, 1.0f));
        }
    }
    channels_.Apply();
    updating_ = false;
    graph_ = nullptr;
}

void Animator::UpdateLayer(int index, float deltaTime) {
    LayerState& layer = layers_[static_cast<std::size_t>(index)];
    const AnimatorControllerLayer& authored = graph_->layers[static_cast<std::size_t>(index)];
    // The default state is entered by the first update, not by the binding, so its behaviours hear
    // of the entry only once the animator runs.
    if (layer.current < 0) EnterState(index, authored.defaultStateIndex);
    const auto rate = [&](int state) {
        return static_cast<double>(deltaTime) * speed *
               authored.states[static_cast<std::size_t>(state)].speed;
    };
    // Events and exit times are tested against the span played in this frame, so the old time is
    // kept before the clock moves.
    const double previous = layer.time;
    layer.time += rate(layer.current);
    FireEvents(index, layer.current, previous, layer.time);
    if (layer.next >= 0) {
        const double nextPrevious = layer.nextTime;
        layer.nextTime += rate(layer.next);
        FireEvents(index, layer.next, nextPrevious, layer.nextTime);
        // Transition time is plain game time, unaffected by either speed: an animator at speed 2
        // still takes the full authored duration to blend.
        layer.elapsed += deltaTime;
        if (layer.elapsed >= layer.duration) FinishTransition(index);
        // A running transition cannot be interrupted. Conditions are not looked at until the frame
        // after it finishes, and triggers set meanwhile wait until then.
        return;
    }
    if (const AnimatorStateTransition* transition = TransitionToTake(index, layer, previous))
        StartTransition(index, *transition);
}

// Picks the first transition whose exit time and conditions all hold, or null. It changes nothing;
// triggers are cleared by StartTransition, so one tested by a transition that fails on another
// condition stays set.
const AnimatorStateTransition* Animator::TransitionToTake(int index, const LayerState& layer,
                                                          double previousTime) const {
    const AnimatorControllerLayer& authored = graph_->layers[static_cast<std::size_t>(index)];
    const BoundState& bound = Bound(index, layer.current);
    const bool loop = bound.loop;
    // Exit times are authored in loops while the clocks are in seconds, so both ends of the
    // frame's span are converted.
    const double before = previousTime / bound.length;
    const double now = layer.time / bound.length;
    const auto holds = [&](const AnimatorStateTransition& transition) {
        if (transition.hasExitTime && !ExitTimeReached(before, now, transition.exitTime, loop))
            return false;
        for (const AnimatorCondition& condition : transition.conditions) {
            const ParameterValue& value =
                values_[static_cast<std::size_t>(condition.parameterIndex)];
            const ParameterType type =
                graph_->parameters[static_cast<std::size_t>(condition.parameterIndex)].type;
            // Lets Greater and Less serve int and float parameters alike. The graph's checks keep
            // those modes away from bools and triggers.
            const float number = type == ParameterType::Int ? static_cast<float>(value.i) : value.f;
            bool met = false;
            switch (condition.mode) {
                case Mode::If:
                    met = value.b;
                    break;
                case Mode::IfNot:
                    met = !value.b;
                    break;
                case Mode::Greater:
                    met = number > condition.threshold;
                    break;
                case Mode::Less:
                    met = number < condition.threshold;
                    break;
                case Mode::Equals:
                    // Thresholds are floats in the graph, so the value is cut to a whole number
                    // before the exact comparison.
                    met = value.i == static_cast<int>(condition.threshold);
                    break;
                case Mode::NotEqual:
                    met = value.i != static_cast<int>(condition.threshold);
                    break;
            }
            if (!met) return false;
        }
        return true;
    };
    // Transitions from any state go before the current state's own, and within each list the
    // authored order decides.
    for (const AnimatorStateTransition& transition : authored.anyStateTransitions) {
        // Without this, a bool that stays true would restart the state it has already led to,
        // again and again.
        if (!transition.canTransitionToSelf && transition.toIndex == layer.current) continue;
        if (holds(transition)) return &transition;
    }
    for (const AnimatorStateTransition& transition : authored.transitions) {
        if (transition.fromIndex == layer.current && holds(transition)) return &transition;
    }
    return nullptr;
}

void Animator::StartTransition(int index, const AnimatorStateTransition& transition) {
    // Clears only the triggers this transition tests. It has to come before the behaviours are
    // told, so that a trigger set from OnStateEnter survives for a later transition.
    for (const AnimatorCondition& condition : transition.conditions) {
        const auto p = static_cast<std::size_t>(condition.parameterIndex);
        if (graph_->parameters[p].type == ParameterType::Trigger) values_[p].b = false;
    }
    LayerState& layer = layers_[static_cast<std::size_t>(index)];
    layer.next = transition.toIndex;
    layer.nextTime = 0;
    layer.elapsed = 0;
    layer.duration = transition.duration;
    Notify(index, layer.next, true);
    // A transition without duration ends within the same call, so this frame already poses the new
    // state, at time 0. Behaviours hear the entry before the exit in this case too.
    if (layer.duration <= 0) FinishTransition(index);
}

void Animator::FinishTransition(int index) {
    LayerState& layer = layers_[static_cast<std::size_t>(index)];
    const int left = layer.current;
    layer.current = layer.next;
    // The clock of the incoming state carries over, so its clip goes on where the blend left it
    // instead of starting again.
    layer.time = layer.nextTime;
    layer.next = -1;
    layer.nextTime = 0;
    layer.elapsed = layer.duration = 0;
    // Told last, so a behaviour that asks the animator about the layer finds the new state current
    // and no transition running.
    Notify(index, left, false);
}

void Animator::EnterState(int index, int state) {
    LayerState& layer = layers_[static_cast<std::size_t>(index)];
    layer.current = state;
    layer.time = 0;
    Notify(index, state, true);
}

void Animator::FireEvents(int layer, int state, double from, double to) {
    // The flag was taken at binding and spares the clip lookup for the many states without events.
    if (!Bound(layer, state).events) return;
    const AnimationClip* clip = graph_->layers[static_cast<std::size_t>(layer)]
                                    .states[static_cast<std::size_t>(state)]
                                    .clip.Get();
    if (clip && !clip->events.empty())
        AnimatedChannels::FireEvents(*clip, from, to, false, Owner());
}

void Animator::Notify(int layer, int state, bool entering) {
    const BoundState& bound = Bound(layer, state);
    // Leaves before the state information is put together, which is of use only to behaviours.
    if (bound.behaviours.empty()) return;
    const LayerState& run = layers_[static_cast<std::size_t>(layer)];
    const AnimatorStateInfo info =
        InfoOf(layer, state, state == run.current ? run.time : run.nextTime);
    for (const Ref<StateMachineBehaviour>& behaviour : bound.behaviours) {
        StateMachineBehaviour* target = behaviour.Get();
        if (!target) continue;
        SafeCall(this, [&] {
            if (entering) {
                target->OnStateEnter(*this, info, layer);
            } else {
                target->OnStateExit(*this, info, layer);
            }
        });
    }
}

ENGINE_REGISTER_TYPE(StateMachineBehaviour, "StateMachineBehaviour") {}

ENGINE_REGISTER_TYPE(Animator, "Animator") {
    // The named variants are registered because SetTrigger and ResetTrigger are overloaded, and a
    // plain member pointer to them would be ambiguous.
    type.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Method("SetTrigger", &Animator::SetTriggerNamed)
        .Method("ResetTrigger", &Animator::ResetTriggerNamed);
}

}  // namespace engine
