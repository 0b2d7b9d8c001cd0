#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/core/asset.h"
#include "engine/core/ref.h"

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

// A named value an animator's transitions test. Its default is the value it starts with.
struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;

    int nameHash = 0;  // Animator::StringToHash(name), worked out as the graph is read
};

// If and IfNot test a bool (If a trigger too); Greater and Less a float or an int; Equals and
// NotEqual an int.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;

    int parameterIndex = -1;  // into the graph's parameters, worked out as it is read
};

// A move from one state (or from any state) to another, taken when every condition holds and,
// with an exit time, once the state has played that far (in normalised time: 1 is the end of
// its clip); it blends over `duration` seconds. Taking it consumes the triggers it tests.
struct AnimatorStateTransition {
    std::string from;  // empty in a layer's any-state transitions
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;
    bool canTransitionToSelf = true;  // for any-state transitions

    int fromIndex = -1, toIndex = -1;  // into the layer's states, worked out as it is read
};

struct AnimatorState {
    std::string name;
    Ref<AnimationClip> clip;  // none: the state lasts a second and animates nothing
    float speed = 1;
    std::vector<Ref<StateMachineBehaviour>> behaviours;

    int nameHash = 0;
};

// A state machine of its own; later layers blend over earlier ones by their weight.
struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1;   // the first layer always counts fully
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> transitions;
    std::vector<AnimatorStateTransition> anyStateTransitions;  // checked before the state's own

    int defaultStateIndex = 0;
};

// An animator graph: parameters and layers of states, clips and transitions, authored as a shared
// asset and played by every animator that links to it. A graph that names an unknown parameter,
// state or clip, or tests a parameter in a way its type does not allow, is refused as it loads.
class AnimatorController : public Asset {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    // The index of the parameter, or -1.
    int FindParameter(int nameHash) const;
    int FindParameter(std::string_view name) const;
};

}  // namespace engine
