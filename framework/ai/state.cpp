/*
 * Steps one state of a character's state machine: actions run in list order, then the transitions
 * are tested and may hand the controller a new state. What belongs to one character is reached
 * through the controller passed to each call, while the lists come from the shared asset. The
 * registrations at the end expose the authored fields by name.
 */
#include "framework/ai/state.h"

#include "engine/content/registration.h"
#include "framework/ai/ai_controller.h"

namespace Quillfen::PluggableAI {

void State::EnterState(AIController& controller) {
    for (const engine::Ref<Action>& action : actions) {
        if (controller.verbose) controller.Log("Start " + action->Name());
        action->Enter(controller);
    }
}

void State::UpdateState(AIController& controller) {
    for (const engine::Ref<Action>& action : actions) action->Act(controller);
    CheckTransitions(transitions, controller);
}

void State::DrawGizmos(AIController& controller) {
    controller.SetGizmosColor(gizmosColor);
    for (const engine::Ref<Action>& action : actions) action->DrawGizmos(controller);
    for (const Transition& transition : transitions) transition.decision->DrawGizmos(controller);
}

bool CheckTransitions(const std::vector<Transition>& transitions, AIController& controller) {
    for (const Transition& transition : transitions) {
        // One decision picks between two targets, so a transition can lead somewhere on either
        // answer. With a false answer and an empty falseState, chosen is null and the loop moves
        // on.
        State* chosen = transition.decision->Decide(controller) ? transition.trueState.Get()
                                                                : transition.falseState.Get();
        // A target the controller turns down does not end the search: the next transition still
        // gets its turn.
        if (chosen && controller.TransitionToState(chosen)) return true;
    }
    return false;
}

ENGINE_REGISTER_TYPE(Action, "Action") {}
ENGINE_REGISTER_TYPE(Decision, "Decision") {}

ENGINE_REGISTER_TYPE(Transition, "Transition") {
    type.Field("decision", &Transition::decision)
        .Field("trueState", &Transition::trueState)
        .Field("falseState", &Transition::falseState);
}

ENGINE_REGISTER_TYPE(State, "State") {
    type.Field("actions", &State::actions)
        .Field("transitions", &State::transitions)
        .Field("gizmosColor", &State::gizmosColor);
}

}  // namespace Quillfen::PluggableAI
