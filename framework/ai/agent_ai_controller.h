#pragma once

#include "engine/core/ref.h"
#include "framework/ai/ai_controller.h"

namespace engine {
class NavMeshAgent;
}

namespace Quillfen::PluggableAI {

// A state machine for a character that walks the navigation mesh: its actions send the agent on
// the same object somewhere, home or nowhere. The agent moves the object but never turns it.
class AgentAIController : public AIController {
public:
    // The navigation agent on the same object, found at creation.
    engine::NavMeshAgent& Agent() const;

    void OnCreate() override;
    // A walking agent stops with its controller.
    void OnDisable() override;

private:
    engine::Ref<engine::NavMeshAgent> agent_;
};

// The agent controller behind `controller`: the agent actions work on no other kind.
AgentAIController& AgentControllerOf(AIController& controller);

}  // namespace Quillfen::PluggableAI
