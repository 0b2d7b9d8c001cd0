/*
 * Looks up a computer runner's transform, path follower and character controller once, at
 * creation, and hands them to the runner actions and decisions as references. The accessors
 * dereference the stored refs, so OnCreate must have run and the object must carry both
 * components.
 */
#include "game/ai/runner_ai_controller.h"

#include <stdexcept>

#include "engine/content/registration.h"
#include "engine/core/transform.h"
#include "game/runner/character_controller.h"
#include "game/track/path_follower.h"

void RunnerAIController::OnCreate() {
    AIController::OnCreate();
    transform_ = GetTransform();
    pathFollower_ = GetComponent<::PathFollower>();
    characterController_ = GetComponent<::CharacterController>();
}

engine::Transform& RunnerAIController::Transform() const {
    return *transform_;
}
::PathFollower& RunnerAIController::PathFollower() const {
    return *pathFollower_;
}
::CharacterController& RunnerAIController::CharacterController() const {
    return *characterController_;
}

RunnerAIController& RunnerOf(Quillfen::PluggableAI::AIController& controller) {
    // The pointer form of the cast yields null on a mismatch, so the exception can name the actual
    // type.
    if (auto* runner = dynamic_cast<RunnerAIController*>(&controller)) return *runner;
    throw std::invalid_argument("a runner action or decision was given a " + controller.TypeName() +
                                ", not a RunnerAIController");
}

ENGINE_REGISTER_TYPE(RunnerAIController, "RunnerAIController") {
    // After the path followers, so the decisions read this frame's FollowPath.
    type.Base<Quillfen::PluggableAI::AIController>().After<::PathFollower>();
}
