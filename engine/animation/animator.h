#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/animation/animated_channels.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

// Where a layer of an animator stands: its state, how long that state lasts (its clip's length
// over its speed) and how far it has played, in loops of that length (1 is the end of one).
struct AnimatorStateInfo {
    std::string_view name;
    int nameHash = 0;
    float length = 0;
    float normalizedTime = 0;
    float speed = 1;
    bool loop = false;

    bool IsName(std::string_view stateName) const { return name == stateName; }
};

// Plays an animator graph (AnimatorController) on its object and the objects below it. Its
// parameters are set by name or by hashed id (StringToHash); every frame, after the waiting
// routines, the engine's animation module advances each layer: a state's clip plays, the
// transitions whose conditions hold are taken (consuming the triggers they test), the states'
// behaviours hear of entries and exits, and the clips' events call methods of the components of
// this object. A parameter the graph lacks is a warning, and the request is dropped.
class Animator : public Component {
public:
    Ref<AnimatorController> controller;
    float speed = 1;

    // The engine's hash of a parameter or state name.
    static int StringToHash(std::string_view name);

    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name);
    float GetFloat(int id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name);
    bool GetBool(int id);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name);
    int GetInteger(int id);
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    // For authored bindings, which pass names as text.
    void SetTriggerNamed(std::string name) { SetTrigger(std::string_view(name)); }
    void ResetTriggerNamed(std::string name) { ResetTrigger(std::string_view(name)); }

    // The graph's parameters; none without a graph.
    const std::vector<AnimatorControllerParameter>& Parameters() const;
    int ParameterCount() const { return static_cast<int>(Parameters().size()); }
    int LayerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // The state a layer plays (the one it leaves, during a transition), and the one it blends
    // into; empty information for a layer that does not exist or has not started.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Advances the graph by `deltaTime` seconds of game time and poses the objects; the engine
    // calls it every frame while the animator is enabled.
    void Update(float deltaTime);
    // Binds the graph afresh (after the objects below it changed), from each layer's default.
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct ParameterValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerState {
        int current = -1;
        double time = 0;  // seconds of the current state's clip played
        int next = -1;
        double nextTime = 0;
        float elapsed = 0;  // of the transition
        float duration = 0;
        float weight = 1;
    };
    // What one state of one layer plays, bound to this animator's objects.
    struct BoundState {
        int clip = -1;  // into channels_
        float length = 1;
        bool loop = false;
        bool events = false;
        std::vector<Ref<StateMachineBehaviour>> behaviours;  // this animator's own copies
    };

    bool EnsureBound();
    void Release();
    ParameterValue* Find(int id, AnimatorControllerParameterType type, std::string_view name);
    void Warn(std::string_view problem, int id, std::string_view name) const;

    void UpdateLayer(int index, float deltaTime);
    const AnimatorStateTransition* TransitionToTake(int index, const LayerState& layer,
                                                    double previousTime) const;
    void StartTransition(int index, const AnimatorStateTransition& transition);
    void FinishTransition(int index);
    void EnterState(int index, int state);
    AnimatorStateInfo InfoOf(int layer, int state, double time) const;
    const BoundState& Bound(int layer, int state) const;
    void FireEvents(int layer, int state, double from, double to);
    void Notify(int layer, int state, bool entering);

    ObjectId boundController_;
    std::vector<ParameterValue> values_;
    std::vector<LayerState> layers_;
    std::vector<std::vector<BoundState>> states_;
    std::vector<Ref<StateMachineBehaviour>> ownBehaviours_;
    AnimatedChannels channels_;
    const AnimatorController* graph_ = nullptr;  // while it updates
    bool updating_ = false;
    bool rebind_ = false;
};

}  // namespace engine
