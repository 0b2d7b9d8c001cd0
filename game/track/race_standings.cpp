/*
 * Turns positions along the path into the shared numbers of the race. TSetter writes a marker's
 * parameter, ProgressionManager rescales the player's T() between two such parameters, and
 * RankingManager counts the runners ahead of it. The three do not call one another: values pass
 * through shared variables and references.
 */
#include "game/track/race_standings.h"

#include "engine/content/registration.h"
#include "engine/core/transform.h"
#include "game/runner/killable.h"
#include "game/track/path_follower.h"

void TSetter::OnStart() {
    t->value = path->Path().GetClosestTimeOnPath(GetTransform().Position());
}

void ProgressionManager::OnStart() {
    progression->value = 0;
}

void ProgressionManager::OnUpdate() {
    const PathFollower* player = playerPathFollower.Value().Get();
    if (!player || !player->FollowPath()) return;
    const float start = playerStartT.Value();
    // With the start at 0.1 and the finish at 0.9, a T() of 0.5 gives 0.4 / 0.8 = 0.5. The two
    // parameters must differ, as their distance is the divisor.
    progression->value = (player->T() - start) / (finishLineT.Value() - start);
}

void RankingManager::UpdateRank() {
    const PathFollower* player = playerPathFollower.Value().Get();
    if (!player) return;
    int rank = 1;
    for (const engine::Ref<PathFollower>& runner : pathFollowers->Items) {
        const PathFollower* other = runner.Get();
        // Skipping equal parameters also drops the player's own entry when the set lists it.
        if (!other || other->T() <= player->T()) continue;
        // A runner that died is out of the race, though its body may run on.
        if (const auto* killable = other->GetComponent<Killable>(); killable && !killable->alive)
            continue;
        ++rank;
    }
    playerRank->value = rank;
}

ENGINE_REGISTER_TYPE(TSetter, "TSetter") {
    type.Field("path", &TSetter::path).Field("t", &TSetter::t);
}

ENGINE_REGISTER_TYPE(ProgressionManager, "ProgressionManager") {
    type.Field("playerPathFollower", &ProgressionManager::playerPathFollower)
        .Field("playerStartT", &ProgressionManager::playerStartT)
        .Field("finishLineT", &ProgressionManager::finishLineT)
        .Field("progression", &ProgressionManager::progression);
}

ENGINE_REGISTER_TYPE(RankingManager, "RankingManager") {
    type.Field("pathFollowers", &RankingManager::pathFollowers)
        .Field("playerPathFollower", &RankingManager::playerPathFollower)
        .Field("playerRank", &RankingManager::playerRank);
}
