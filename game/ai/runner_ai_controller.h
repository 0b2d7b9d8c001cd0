#pragma once

#include "engine/core/ref.h"
#include "framework/ai/ai_controller.h"

namespace engine {
class Transform;
}
class CharacterController;
class PathFollower;

// A computer runner's state machine: the same controller and path follower as the player's
// runner, with the runner actions and decisions in place of touch input.
class RunnerAIController : public Quillfen::PluggableAI::AIController {
public:
    // Found at creation on the runner's own object.
    engine::Transform& Transform() const;
    ::PathFollower& PathFollower() const;
    ::CharacterController& CharacterController() const;

    void OnCreate() override;

private:
    engine::Ref<engine::Transform> transform_;
    engine::Ref<::PathFollower> pathFollower_;
    engine::Ref<::CharacterController> characterController_;
};

// The runner controller behind `controller`: runner actions and decisions work on no other kind.
RunnerAIController& RunnerOf(Quillfen::PluggableAI::AIController& controller);
