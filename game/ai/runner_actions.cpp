/*
 * Gives a computer runner's state machine its per-frame behaviour. Each action or decision
 * receives the generic controller and narrows it through RunnerOf, which throws for any other
 * kind. The actions then pass a speed coefficient or a steering direction to the character
 * controller, while the decision only reads the path follower.
 */
#include "game/ai/runner_actions.h"

#include "engine/content/registration.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "game/ai/runner_ai_controller.h"
#include "game/runner/character_controller.h"
#include "game/track/path_follower.h"

using engine::Vector3;
using Quillfen::PluggableAI::AIController;

float GoForward::SpeedCoefficient(float delta) const {
    const float dx = minMaxTDeltaWithPlayer.x, dy = minMaxTDeltaWithPlayer.y;
    const float sx = minMaxSpeedCoefficient.x, sy = minMaxSpeedCoefficient.y;
    const float u = dy + (delta - dx) * (1 - dy) / (0 - dx);
    const float c = engine::Mathf::Clamp01(u);
    return 1 + (1 - c) * (sy - 1) / sx;
}

void GoForward::Act(AIController& controller) {
    RunnerAIController& runner = RunnerOf(controller);
    const ::PathFollower& own = runner.PathFollower();
    const PathFollower* player = playerPathFollower.Value().Get();
    // Stays 1 when there is no player or either runner is off the path.
    float coefficient = 1;
    if (player && player->FollowPath() && own.FollowPath())
        coefficient = SpeedCoefficient(own.T() - player->T());
    runner.CharacterController().Run(coefficient);
}

void TurnToPath::Act(AIController& controller) {
    RunnerAIController& runner = RunnerOf(controller);
    const engine::VertexPath* path = runner.PathFollower().CurrentPath();
    // Without a path the direction is left as it was.
    if (!path) return;
    const Vector3 position = runner.Transform().Position();
    const Vector3 nearest = path->GetClosestPointOnPath(position);
    runner.CharacterController().SetDirection((nearest - position).Normalized());
}

void StopTurning::Act(AIController& controller) {
    RunnerOf(controller).CharacterController().SetDirection(Vector3::Zero());
}

bool IsOnPath::Decide(AIController& controller) {
    return RunnerOf(controller).PathFollower().FollowPath();
}

ENGINE_REGISTER_TYPE(GoForward, "GoForward") {
    type.Field("playerPathFollower", &GoForward::playerPathFollower)
        .Field("minMaxSpeedCoefficient", &GoForward::minMaxSpeedCoefficient)
        .Field("minMaxTDeltaWithPlayer", &GoForward::minMaxTDeltaWithPlayer);
}
ENGINE_REGISTER_TYPE(TurnToPath, "TurnToPath") {}
ENGINE_REGISTER_TYPE(StopTurning, "StopTurning") {}
ENGINE_REGISTER_TYPE(IsOnPath, "IsOnPath") {}
