#pragma once

// The pieces of a data-driven state machine, all shared assets authored in content: a State
// lists the Actions to run while in it and the Transitions to leave it; a Transition names a
// Decision and where to go when it answers true or false. Actions and decisions are shared by
// every character that uses them, so whatever differs per character lives on the controller
// passed to them.

#include <vector>

#include "engine/core/asset.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"

namespace Quillfen::PluggableAI {

class AIController;
class State;

class Action : public engine::Asset {
public:
    // Where concrete actions are filed among the authored assets.
    static constexpr const char* ASSET_PATH = "AI/Actions/";

    // Once, when a state that holds the action is entered.
    virtual void Enter(AIController& controller) = 0;
    // Every frame while in the state.
    virtual void Act(AIController& controller) = 0;
    virtual void DrawGizmos(AIController&) {}
    // Whether the action keeps memory of its own per character, in each controller's copy of
    // it (AIController::Own); controllers make their copies when they are created.
    virtual bool KeepsMemoryPerController() const { return false; }
};

class Decision : public engine::Asset {
public:
    static constexpr const char* ASSET_PATH = "AI/Decisions/";

    virtual bool Decide(AIController& controller) = 0;
    virtual void DrawGizmos(AIController&) {}
};

// A condition and the states it leads to; an empty target means "no change".
struct Transition {
    engine::Ref<Decision> decision;
    engine::Ref<State> trueState;
    engine::Ref<State> falseState;
};

class State : public engine::Asset {
public:
    std::vector<engine::Ref<Action>> actions;           // run in order
    std::vector<Transition> transitions;                // tested in order, after the actions
    engine::Color gizmosColor{0.5f, 0.5f, 0.5f, 1.0f};  // drawn while a character is in it

    // Starts the state's actions, as a transition into it does.
    void EnterState(AIController& controller);
    // One frame: the actions, then the transitions up to the first that changes the state.
    void UpdateState(AIController& controller);
    void DrawGizmos(AIController& controller);
};

// Tests transitions in order and takes the first whose chosen target changes the state; later
// decisions are not asked. True when the state changed.
bool CheckTransitions(const std::vector<Transition>& transitions, AIController& controller);

}  // namespace Quillfen::PluggableAI
