#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "framework/ai/state.h"

namespace Quillfen::PluggableAI {

// Drives a character with a state machine of shared assets: every frame it runs its current
// state (actions, then the state's transitions) and then its global transitions, each list up
// to the first transition that changes the state. The authored initial state is not entered
// formally: its actions' Enter is not called and the state's start time stays 0 until the first
// transition, so a time-based decision in it measures from the start of the game.
class AIController : public engine::Component {
public:
    // Authored.
    engine::Ref<State> currentState;
    std::vector<Transition> globalTransitions;  // tested every frame, after the state's own
    bool verbose = false;                       // log state changes and action starts

    // Scaled game time at which the current state was entered.
    float CurrentStateStartTime() const { return currentStateStartTime_; }
    // The character's position at creation: its home.
    engine::Vector3 StartPosition() const { return startPosition_; }

    // False, with nothing logged, when nextState is already the current state.
    bool TransitionToState(State* nextState);
    // Writes the message to the log when verbose.
    void Log(const std::string& message) const;

    // The controller's own copy of a shared asset: where an action keeps memory of its own per
    // character, it keeps it in this copy. Made at creation for the actions of every state the
    // controller can reach that ask for one, else on first use.
    template <class T>
    T& Own(const T& shared) {
        return static_cast<T&>(OwnCopy(shared));
    }

    // Debug drawing of the current state's actions and decisions, in the state's colour.
    void DrawGizmos();
    engine::Color GizmosColor() const { return gizmosColor_; }
    void SetGizmosColor(engine::Color color) { gizmosColor_ = color; }

    // Derived controllers extend creation; they call this first.
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::Asset& OwnCopy(const engine::Asset& shared);
    void CopyActionsOfReachableStates();

    float currentStateStartTime_ = 0;
    engine::Vector3 startPosition_;
    engine::Color gizmosColor_ = engine::Color::White();
    std::vector<std::pair<engine::ObjectId, engine::Ref<engine::Asset>>> copies_;
};

}  // namespace Quillfen::PluggableAI
