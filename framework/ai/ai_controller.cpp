/*
 * Runs a character's state machine over shared State assets. Creation records the home position
 * and clones the actions that keep memory; each update then runs the current state and tests the
 * global transitions, which may call back into TransitionToState. The clones in copies_ belong to
 * this controller, which destroys them with itself.
 */
#include "framework/ai/ai_controller.h"

#include <algorithm>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"

namespace Quillfen::PluggableAI {

void AIController::OnCreate() {
    startPosition_ = GetTransform().Position();
    CopyActionsOfReachableStates();
}

// So that frames never pay for a copy: the graph is walked once, here.
void AIController::CopyActionsOfReachableStates() {
    std::vector<State*> seen;
    // A worklist of states still to visit. The seen list ends cycles: with A leading to B and B
    // back to A, the second A is skipped.
    std::vector<State*> pending;
    const auto reach = [&](const std::vector<Transition>& transitions) {
        for (const Transition& transition : transitions) {
            for (State* next : {transition.trueState.Get(), transition.falseState.Get()}) {
                if (next) pending.push_back(next);
            }
        }
    };
    if (State* start = currentState.Get()) pending.push_back(start);
    // Global transitions can fire from whichever state is current, so their targets count as
    // reachable too.
    reach(globalTransitions);
    while (!pending.empty()) {
        State* state = pending.back();
        pending.pop_back();
        if (std::find(seen.begin(), seen.end(), state) != seen.end()) continue;
        seen.push_back(state);
        for (const engine::Ref<Action>& action : state->actions) {
            if (action && action->KeepsMemoryPerController()) OwnCopy(*action);
        }
        reach(state->transitions);
    }
}

void AIController::OnUpdate() {
    currentState->UpdateState(*this);
    // Even after a change above, so a character can change state twice in one frame.
    CheckTransitions(globalTransitions, *this);
}

bool AIController::TransitionToState(State* nextState) {
    if (nextState == currentState.Get()) return false;
    // Log tests verbose as well; testing here avoids building the string for nothing.
    if (verbose) Log("Transition to " + nextState->Name());
    // Set before EnterState, so actions entered below already see the new state as current.
    currentState = nextState;
    nextState->EnterState(*this);
    // After the actions' Enter, which still see the previous state's start time.
    currentStateStartTime_ = engine::Time::GameTime();
    return true;
}

void AIController::Log(const std::string& message) const {
    if (verbose) engine::Log::Info(message, this);
}

void AIController::DrawGizmos() {
    if (State* state = currentState.Get()) state->DrawGizmos(*this);
}

engine::Asset& AIController::OwnCopy(const engine::Asset& shared) {
    for (auto& [original, copy] : copies_) {
        // Looked up by the shared asset's id. An entry whose copy no longer exists does not match,
        // and a fresh clone is made.
        if (original == shared.Id() && copy) return *copy;
    }
    engine::Asset& copy = engine::Engine::Of(GetEngine()).Assets().Clone(shared);
    copies_.emplace_back(shared.Id(), copy);
    return copy;
}

void AIController::OnDestroy() {
    for (auto& [original, copy] : copies_) {
        // A copy may have been destroyed already; its reference is then empty.
        if (engine::Asset* asset = copy.Get()) engine::Destroy(*asset);
    }
    copies_.clear();
}

ENGINE_REGISTER_TYPE(AIController, "AIController") {
    type.Field("currentState", &AIController::currentState)
        .Field("globalTransitions", &AIController::globalTransitions)
        .Field("verbose", &AIController::verbose);
}

}  // namespace Quillfen::PluggableAI
