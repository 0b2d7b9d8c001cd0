#pragma once

// What a walking character does (actions) and asks (decisions), built on its AgentAIController:
// walk to a target, walk home, stand still; is the target near, is the walk over, has the state
// lasted too long, is the target in sight.

#include "engine/math/layer_mask.h"
#include "engine/math/vector3.h"
#include "framework/ai/state.h"
#include "framework/scriptable/references.h"

namespace Quillfen::PluggableAI {

// Sends the agent to the target whenever the target has moved.
class MoveToTarget : public Action {
public:
    References::TransformReference target;
    // The last position sent to the agent. Each controller keeps its own in its copy of this
    // action (AIController::Own), so agents that share the action each get their destination.
    engine::Vector3 targetPosition;

    void Enter(AIController&) override {}
    void Act(AIController& controller) override;
    void DrawGizmos(AIController& controller) override;
    bool KeepsMemoryPerController() const override { return true; }

private:
    // Whether this copy has sent a position yet: a target standing at the zero vector, where
    // targetPosition starts, is sent like any other.
    bool sent_ = false;
};

// Sends the agent back to where its character was created.
class GoBackHome : public Action {
public:
    void Enter(AIController& controller) override;
    void Act(AIController&) override {}
    void DrawGizmos(AIController& controller) override;
};

// Stops the agent and drops its path.
class Idle : public Action {
public:
    void Enter(AIController& controller) override;
    void Act(AIController&) override {}
};

// The target is nearer than minDistance.
class CheckDistance : public Decision {
public:
    References::TransformReference targetTransform;
    float minDistance = 1;

    bool Decide(AIController& controller) override;
    void DrawGizmos(AIController& controller) override;
};

// The agent has come within its stopping distance of the end of its path, or has none left.
class PathComplete : public Decision {
public:
    bool Decide(AIController& controller) override;
};

// The current state has lasted longer than timeLimit seconds of game time.
class TimeLimitDecision : public Decision {
public:
    float timeLimit = 3;

    bool Decide(AIController& controller) override;
};

// The target is within detectionRadius and the first thing a ray of the two-dimensional physics
// world meets on the way to it (through the layers of ignoreLayerMask) is the target itself. The
// ray runs in the world's x-y plane: the z components are dropped.
class LookDecision : public Decision {
public:
    engine::LayerMask ignoreLayerMask;
    float detectionRadius = 5;
    References::TransformReference target;

    bool Decide(AIController& controller) override;
    void DrawGizmos(AIController& controller) override;
};

}  // namespace Quillfen::PluggableAI
