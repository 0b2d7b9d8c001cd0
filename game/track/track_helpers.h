#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {
class PathCreator;
class VirtualCamera;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine
namespace Quillfen::Character {
class GroundDetector;
}
class PathFollower;

// An authoring operation that lines computer runners up along a track path: `count` clones of
// `aiPrefab` spread over the parameters `tLimit`, each pushed sideways by a random distance within
// `minMaxDistanceFromPath`, as children of the spawner, which it clears first.
class AISpawner : public engine::Component {
public:
    engine::Ref<engine::PathCreator> pathCreator;
    engine::Ref<engine::SceneObject> aiPrefab;
    engine::Vector2 tLimit{0, 1};
    engine::Vector2 minMaxDistanceFromPath{0, 0};
    int count = 10;

    // Fails with the null-reference error without a path or a template to clone.
    void Spawn();
};

// Keeps a decoration glued to the track path on its object or an ancestor while the level is
// edited: moved onto the path's nearest point whenever it is moved, and turned with the path.
// In the game it switches itself off.
class SplineObject : public engine::Component {
public:
    engine::Ref<engine::PathCreator> pathCreator;  // found when enabled
    engine::Vector3 previousPosition;

    void OnEnable() override;
    void OnUpdate() override;
};

// Keeps its object `projectionDistance` ahead of the runner it follows: along the track while
// the runner is on it and grounded, straight ahead along the runner's forward axis otherwise.
class PathProjection : public engine::Component {
public:
    float projectionDistance = 5;
    // Found at creation when not authored: on this object or its nearest ancestor.
    engine::Ref<PathFollower> pathFollower;
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<engine::Rigidbody> playerBody;
    engine::Ref<Quillfen::Character::GroundDetector> groundDetector;

    void OnCreate() override;
    void OnUpdate() override;
};

// Switches the camera rig between two virtual cameras: `pathCamera` while the player is on the
// track path, `freeCamera` while it is off it; the brain blends between them by its own rules.
// It runs after the path followers, so the switch comes on the very frame the player leaves.
class CameraSwitcher : public engine::Component {
public:
    engine::Ref<engine::VirtualCamera> pathCamera;
    engine::Ref<engine::VirtualCamera> freeCamera;
    engine::Ref<PathFollower> playerPathFollower;

    // Both cameras follow the player; the free one also looks at it.
    void OnEnable() override;
    void OnUpdate() override;
};
