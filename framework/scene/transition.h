#pragma once

#include <string>

#include "engine/animation/state_machine_behaviour.h"
#include "engine/core/component.h"

namespace engine {
class Animator;
}

namespace Quillfen::SceneManager::Transitions {

// The component of a transition template: a cover whose animator's states drive the scene
// transition manager ("Loop": covered; "Exit": gone) and whose trigger lifts it.
class Transition : public engine::Component {
public:
    std::string sceneLoadedTriggerName = "SceneLoaded";

    // The length in seconds of the state the animator plays on its first layer.
    float Duration() const;
    // Sets the trigger that starts the exit animation.
    void TriggerSceneLoaded();

    void OnCreate() override;

private:
    engine::Animator& CoverAnimator() const;
};

// Listed on the cover graph's states: entering "Loop" tells the scene transition manager that
// the screen is covered, entering "Exit" that the cover is gone; other states say nothing.
class TransitionBehaviourController : public engine::StateMachineBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                      int layerIndex) override;
};

}  // namespace Quillfen::SceneManager::Transitions
