/*
 * Links a cover's animator with the scene transition manager in both directions: the states it
 * enters are reported to the manager, and the call to lift the cover reaches it as a trigger. The
 * state names "Loop" and "Exit" and the trigger's name must match the authored animator graph, as
 * nothing else ties the two together.
 */
#include "framework/scene/transition.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "framework/scene/scene_transition_manager.h"

namespace Quillfen::SceneManager::Transitions {

engine::Animator& Transition::CoverAnimator() const {
    // Looked up on each call instead of being stored, so no call depends on OnCreate having run
    // first.
    engine::Animator* animator = Owner().GetComponentInChildren<engine::Animator>(true);
    if (!animator) throw engine::NullReferenceError("the transition has no Animator");
    return *animator;
}

float Transition::Duration() const {
    return CoverAnimator().GetCurrentAnimatorStateInfo(0).length;
}

void Transition::TriggerSceneLoaded() {
    CoverAnimator().SetTrigger(sceneLoadedTriggerName);
}

void Transition::OnCreate() {
    const auto& parameters = CoverAnimator().Parameters();
    // Checked at creation because a misspelt name would otherwise show only later, when the cover
    // fails to lift. Only the name is compared, not the kind of parameter, and a mismatch is
    // logged without stopping the cover.
    const bool found = std::any_of(parameters.begin(), parameters.end(),
                                   [&](const auto& p) { return p.name == sceneLoadedTriggerName; });
    if (!found) engine::Log::Error("Trigger '" + sceneLoadedTriggerName + "' doesn't exist.", this);
}

void TransitionBehaviourController::OnStateEnter(engine::Animator& animator,
                                                 const engine::AnimatorStateInfo& state, int) {
    const bool loop = state.IsName("Loop");
    // Leaves before the manager is required, so other states can play where no manager exists.
    if (!loop && !state.IsName("Exit")) return;
    SceneTransitionManager& manager = SceneTransitionManager::Required();
    // The cover that reports: with two covers on the screen, each answers for its own.
    Transition* cover = animator.Owner().GetComponentInParent<Transition>();
    // The Transition may sit above the animator or below it. If neither search finds one, the
    // report goes to the transition started last.
    if (!cover) cover = animator.Owner().GetComponentInChildren<Transition>(true);
    if (loop) {
        cover ? manager.OnEnterTransitionEnded(*cover) : manager.OnEnterTransitionEnded();
    } else {
        cover ? manager.OnExitTransitionEnded(*cover) : manager.OnExitTransitionEnded();
    }
}

ENGINE_REGISTER_TYPE(Transition, "Transition") {
    type.Field("sceneLoadedTriggerName", &Transition::sceneLoadedTriggerName)
        .Method("TriggerSceneLoaded", &Transition::TriggerSceneLoaded);
}

ENGINE_REGISTER_TYPE(TransitionBehaviourController, "TransitionBehaviourController") {}

}  // namespace Quillfen::SceneManager::Transitions
