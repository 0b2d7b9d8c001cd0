/*
 * Checks the set of runners every frame and kills those that have dropped too far below their
 * track. The follower supplies the path and the place along it, while Killable and GroundDetector
 * are read from the follower's own object.
 */
#include "game/track/fall_watch.h"

#include "engine/content/registration.h"
#include "engine/spline/vertex_path.h"
#include "framework/character/ground_detector.h"
#include "game/runner/killable.h"
#include "game/track/path_follower.h"

void FallWatch::OnUpdate() {
    const PathFollowerRuntimeSet* runners = pathFollowers.Get();
    if (!runners) return;
    for (const engine::Ref<PathFollower>& link : runners->Items) {
        const PathFollower* follower = link.Get();
        if (!follower || follower->FollowPath()) continue;
        const engine::VertexPath* path = follower->CurrentPath();
        auto* killable = follower->GetComponent<Killable>();
        auto* ground = follower->GetComponent<Quillfen::Character::GroundDetector>();
        // A runner still in the air is left alone until it lands, and one already dead is not
        // killed twice.
        if (!path || !killable || !killable->alive || !ground || !ground->IsOnGround()) continue;
        const float trackHeight =
            path->GetPointAtTime(follower->T(), engine::EndOfPathInstruction::Stop).y;
        // With the track at height 10 and a fallDepth of 3, a runner at 6.9 is killed and one at
        // exactly 7 runs on.
        if (follower->GetTransform().Position().y < trackHeight - fallDepth) killable->Kill();
    }
}

ENGINE_REGISTER_TYPE(FallWatch, "FallWatch") {
    type.Field("pathFollowers", &FallWatch::pathFollowers)
        .Field("fallDepth", &FallWatch::fallDepth);
}
