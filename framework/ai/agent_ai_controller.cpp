/*
 * Ties the state machine to the navigation agent on the same object: the agent is looked up once
 * at creation, then handed to the agent actions through AgentControllerOf.
 */
#include "framework/ai/agent_ai_controller.h"

#include <stdexcept>

#include "engine/content/registration.h"
#include "engine/nav/nav_mesh_agent.h"

namespace Quillfen::PluggableAI {

engine::NavMeshAgent& AgentAIController::Agent() const {
    return *agent_;
}

void AgentAIController::OnCreate() {
    // The base goes first: it records the home position and copies the actions.
    AIController::OnCreate();
    agent_ = GetComponent<engine::NavMeshAgent>();
    agent_->SetUpdateRotation(false);
    agent_->SetUpdateUpAxis(false);
}

void AgentAIController::OnDisable() {
    // The agent may already be gone when the controller is disabled, so the reference is checked.
    engine::NavMeshAgent* agent = agent_.Get();
    if (agent && agent->HasPath() && !agent->IsStopped()) agent->SetIsStopped(true);
}

AgentAIController& AgentControllerOf(AIController& controller) {
    if (auto* agent = dynamic_cast<AgentAIController*>(&controller)) return *agent;
    throw std::invalid_argument("an agent action was given a " + controller.TypeName() +
                                ", not an AgentAIController");
}

ENGINE_REGISTER_TYPE(AgentAIController, "AgentAIController") {
    type.Base<AIController>();
}

}  // namespace Quillfen::PluggableAI
