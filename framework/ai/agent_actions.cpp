/*
 * Implements the actions and decisions of walking characters on top of the navigation agent, which
 * each agent action reaches through AgentControllerOf. Actions give the agent a destination or
 * stop it and leave the walking to it; decisions only read positions, the agent's distances or the
 * clock and answer yes or no. The objects are shared between controllers, so the one action that
 * must remember something, MoveToTarget, writes to the controller's own copy. The registrations at
 * the end name the fields for the type system.
 */
#include "framework/ai/agent_actions.h"

#include "engine/content/registration.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics2d.h"
#include "framework/ai/agent_ai_controller.h"
#include "framework/ai/ai_controller.h"
#include "framework/ai/ai_gizmos.h"

namespace Quillfen::PluggableAI {

using engine::Vector3;

namespace {

// Draws from the character's present position through the path's corners; without a path there is
// nothing to draw.
void DrawAgentPath(AIController& controller) {
    const engine::NavMeshAgent& agent = AgentControllerOf(controller).Agent();
    if (!agent.HasPath()) return;
    DrawPath(controller.GetTransform().Position(), agent.PathCorners(), controller.GizmosColor());
}

}  // namespace

void MoveToTarget::Act(AIController& controller) {
    engine::NavMeshAgent& agent = AgentControllerOf(controller).Agent();
    // The target is read from the shared action, but what was last sent is stored in this
    // controller's copy. Writing it to the shared object would let one character's send suppress
    // another's.
    MoveToTarget& own = controller.Own(*this);
    const Vector3 position = target.Value()->Position();
    // An exact comparison: the slightest movement sends a new destination, while a target at rest
    // costs no further request.
    if (!own.sent_ || position != own.targetPosition) {
        own.sent_ = true;
        own.targetPosition = position;
        agent.SetDestination(position);
        // A destination alone may not be enough, since Idle and the controller's OnDisable leave
        // the agent stopped.
        agent.SetIsStopped(false);
    }
}

void MoveToTarget::DrawGizmos(AIController& controller) {
    DrawAgentPath(controller);
}

void GoBackHome::Enter(AIController& controller) {
    engine::NavMeshAgent& agent = AgentControllerOf(controller).Agent();
    // Home does not move, so sending it once on entry is enough and Act stays empty.
    agent.SetDestination(controller.StartPosition());
    agent.SetIsStopped(false);
}

void GoBackHome::DrawGizmos(AIController& controller) {
    DrawAgentPath(controller);
}

void Idle::Enter(AIController& controller) {
    engine::NavMeshAgent& agent = AgentControllerOf(controller).Agent();
    if (!agent.IsStopped()) agent.SetIsStopped(true);
    agent.ResetPath();
}

bool CheckDistance::Decide(AIController& controller) {
    // Strictly nearer: with minDistance 1, a target exactly 1 away gives false. The z components
    // count here.
    return Vector3::Distance(targetTransform.Value()->Position(),
                             controller.GetTransform().Position()) < minDistance;
}

void CheckDistance::DrawGizmos(AIController& controller) {
    DrawWireSphere(controller.GetTransform().Position(), minDistance, controller.GizmosColor());
}

bool PathComplete::Decide(AIController& controller) {
    const engine::NavMeshAgent& agent = AgentControllerOf(controller).Agent();
    // Equality counts as arrived, so an agent that halts exactly at its stopping distance
    // completes the walk.
    return agent.RemainingDistance() <= agent.StoppingDistance();
}

bool TimeLimitDecision::Decide(AIController& controller) {
    // With a limit of 3 and a state entered at 10, this turns true only once game time has passed
    // 13.
    return engine::Time::GameTime() - controller.CurrentStateStartTime() > timeLimit;
}

bool LookDecision::Decide(AIController& controller) {
    const Vector3 from = controller.GetTransform().Position();
    const engine::Transform& seen = *target.Value();
    const Vector3 to = seen.Position();
    // Tested first so that a target out of range costs no raycast.
    if (Vector3::Distance(from, to) > detectionRadius) return false;
    const Vector3 direction = (to - from).Normalized();
    // The mask lists layers to ignore while Raycast takes the layers to hit, hence the inversion.
    const engine::RaycastHit2D hit = engine::Physics2D::Raycast(
        {from.x, from.y}, {direction.x, direction.y}, detectionRadius, ~ignoreLayerMask.value);
    // Compares identity, so anything else met first, such as a wall, blocks the view.
    return hit && hit.GetTransform() == &seen;
}

void LookDecision::DrawGizmos(AIController& controller) {
    DrawWireSphere(controller.GetTransform().Position(), detectionRadius, controller.GizmosColor());
}

ENGINE_REGISTER_TYPE(MoveToTarget, "MoveToTarget") {
    type.Field("target", &MoveToTarget::target)
        .Field("targetPosition", &MoveToTarget::targetPosition);
}
ENGINE_REGISTER_TYPE(GoBackHome, "GoBackHome") {}
ENGINE_REGISTER_TYPE(Idle, "Idle") {}
ENGINE_REGISTER_TYPE(CheckDistance, "CheckDistance") {
    type.Field("targetTransform", &CheckDistance::targetTransform)
        .Field("minDistance", &CheckDistance::minDistance);
}
ENGINE_REGISTER_TYPE(PathComplete, "PathComplete") {}
ENGINE_REGISTER_TYPE(TimeLimitDecision, "TimeLimitDecision") {
    type.Field("timeLimit", &TimeLimitDecision::timeLimit);
}
ENGINE_REGISTER_TYPE(LookDecision, "LookDecision") {
    type.Field("ignoreLayerMask", &LookDecision::ignoreLayerMask)
        .Field("detectionRadius", &LookDecision::detectionRadius)
        .Field("target", &LookDecision::target);
}

}  // namespace Quillfen::PluggableAI
