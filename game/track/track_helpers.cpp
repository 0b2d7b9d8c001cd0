/*
 * Helpers that place things relative to a track path. AISpawner and SplineObject do their work
 * while a level is authored, asking the path for points at a parameter; PathProjection and
 * CameraSwitcher work each frame from the state of a PathFollower, mainly whether it is following
 * its path. PathProjection completes its references at creation, and CameraSwitcher sets its
 * cameras' targets on enabling, before their updates use them.
 */
#include "game/track/track_helpers.h"

#include "engine/camera/virtual_camera.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "engine/spline/path_creator.h"
#include "framework/character/ground_detector.h"
#include "framework/common/engine_extensions.h"
#include "game/track/path_follower.h"

using engine::EndOfPathInstruction;
using engine::Vector3;

void AISpawner::Spawn() {
    // Clearing comes before the count test, so a repeated spawn replaces the earlier clones and a
    // count of 0 just empties the spawner.
    Quillfen::CommonTools::Extensions::EngineExtensions::ClearChildren(GetTransform());
    if (count <= 0) return;
    engine::VertexPath& path = pathCreator->Path();
    const engine::SceneObject& prefab = *aiPrefab;
    engine::Random& random = GetEngine().GetRandom();
    for (int i = 0; i < count; ++i) {
        // The upper limit itself is not used: limits 0 and 1 with a count of 10 give 0, 0.1 and so
        // on to 0.9. On a closed path the last runner therefore does not land on the first.
        const float t = tLimit.x + static_cast<float>(i) * (tLimit.y - tLimit.x) / count;
        const Vector3 point = path.GetPointAtTime(t, EndOfPathInstruction::Loop);
        const Vector3 direction = path.GetDirection(t, EndOfPathInstruction::Loop);
        // Left of the direction of travel, in the engine's left-handed axes.
        const Vector3 side = Vector3::Cross(direction, Vector3::Up());
        // A negative offset puts the clone on the right, so limits of opposite sign spread the
        // runners over both sides.
        const float offset = random.Range(minMaxDistanceFromPath.x, minMaxDistanceFromPath.y);
        engine::Instantiate(prefab, point + side * offset, engine::Quaternion::Identity(),
                            &GetTransform());
    }
}

void SplineObject::OnEnable() {
    if (GetEngine().IsPlaying()) {
        SetEnabled(false);
        return;
    }
    pathCreator = Owner().GetComponentInParent<engine::PathCreator>();
    if (!pathCreator) engine::Log::Error("SplineObject has to be a child of a PathCreator.", this);
}

void SplineObject::OnUpdate() {
    engine::PathCreator* creator = pathCreator.Get();
    engine::Transform& transform = GetTransform();
    // Compared with the last snapped position, so an object at rest costs no search of the path.
    if (!creator || transform.Position() == previousPosition) return;
    engine::VertexPath& path = creator->Path();
    const float t = path.GetClosestTimeOnPath(transform.Position());
    const Vector3 point = path.GetPointAtTime(t, EndOfPathInstruction::Loop);
    transform.SetPosition(point);
    // Multiplied on the right, the quarter turn about z is made in the path's own frame and
    // follows it through bends.
    transform.SetRotation(path.GetRotation(t, EndOfPathInstruction::Loop) *
                          engine::Quaternion::Euler(0, 0, -90));
    // The snapped point is kept, not the place the object was dragged to; otherwise the next
    // update would take the snap itself for a move.
    previousPosition = point;
}

void PathProjection::OnCreate() {
    // Authored references win. The others are looked up on the follower's object, not on this one,
    // so they all describe the same runner.
    if (!pathFollower) pathFollower = Owner().GetComponentInParent<PathFollower>();
    PathFollower* follower = pathFollower.Get();
    if (!follower) return;
    if (!playerTransform) playerTransform = &follower->GetTransform();
    if (!playerBody) playerBody = follower->GetComponent<engine::Rigidbody>();
    if (!groundDetector)
        groundDetector = follower->GetComponent<Quillfen::Character::GroundDetector>();
}

void PathProjection::OnUpdate() {
    if (pathFollower->FollowPath() && groundDetector->IsOnGround()) {
        GetTransform().SetPosition(pathFollower->ProjectOnPath(projectionDistance));
    } else {
        GetTransform().SetPosition(playerTransform->Position() +
                                   playerTransform->Forward() * projectionDistance);
    }
}

void CameraSwitcher::OnEnable() {
    // Targets are set on each enabling, so a player reference changed while this was disabled
    // takes effect then.
    engine::Transform& player = playerPathFollower->GetTransform();
    pathCamera->follow = &player;
    freeCamera->follow = &player;
    freeCamera->lookAt = &player;
}

void CameraSwitcher::OnUpdate() {
    // One reading drives both switches, so each update leaves exactly one of the two cameras
    // enabled.
    const bool onPath = playerPathFollower->FollowPath();
    pathCamera->SetEnabled(onPath);
    freeCamera->SetEnabled(!onPath);
}

ENGINE_REGISTER_TYPE(AISpawner, "AISpawner") {
    type.Field("pathCreator", &AISpawner::pathCreator)
        .Field("aiPrefab", &AISpawner::aiPrefab)
        .Field("tLimit", &AISpawner::tLimit)
        .Field("minMaxDistanceFromPath", &AISpawner::minMaxDistanceFromPath)
        .Field("count", &AISpawner::count)
        .Operation("Spawn", &AISpawner::Spawn);
}

// Edit mode has to be asked for here, since the snapping happens there and OnEnable turns the
// component off in play.
ENGINE_REGISTER_TYPE(SplineObject, "SplineObject") {
    type.RunsInEditMode()
        .Field("pathCreator", &SplineObject::pathCreator)
        .Field("previousPosition", &SplineObject::previousPosition);
}

ENGINE_REGISTER_TYPE(PathProjection, "PathProjection") {
    type.Field("projectionDistance", &PathProjection::projectionDistance)
        .Field("pathFollower", &PathProjection::pathFollower)
        .Field("playerTransform", &PathProjection::playerTransform)
        .Field("playerBody", &PathProjection::playerBody)
        .Field("groundDetector", &PathProjection::groundDetector);
}

ENGINE_REGISTER_TYPE(CameraSwitcher, "CameraSwitcher") {
    type.Field("pathCamera", &CameraSwitcher::pathCamera)
        .Field("freeCamera", &CameraSwitcher::freeCamera)
        .Field("playerPathFollower", &CameraSwitcher::playerPathFollower)
        .After<PathFollower>();
}
