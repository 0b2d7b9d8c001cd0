#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

class NavigationWorld;

// Walks its object over the navigation mesh: given a destination it plans a path, then steers
// along it around obstacles and other agents (Detour's crowd), moving the object's transform in
// the frame's before-update phase. It slows to a stop within `stoppingDistance` of the end of the
// path; when it reaches the end the path is complete and dropped.
class NavMeshAgent : public Component {
public:
    ~NavMeshAgent() override;

    void SetDestination(Vector3 target);
    // The last destination asked for.
    Vector3 Destination() const { return destination_; }
    // A stopped agent keeps its path but does not move along it.
    bool IsStopped() const { return isStopped_; }
    void SetIsStopped(bool stopped);
    // Drops the path and the destination.
    void ResetPath();
    // A path is planned and not yet walked to its end.
    bool HasPath() const;
    // A destination is asked for and its path is not planned yet.
    bool PathPending() const;
    // Along the path to its end: infinity while the path is pending, 0 without a path.
    float RemainingDistance() const;
    // The agent's position, then each corner of its path to the end; empty without a path.
    const std::vector<Vector3>& PathCorners() const;
    Vector3 Velocity() const { return velocity_; }
    // It has joined the navigation mesh and walks on it.
    bool IsOnNavMesh() const { return crowdIndex_ >= 0; }

    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    float AngularSpeed() const { return angularSpeed_; }  // degrees a second
    void SetAngularSpeed(float degrees) { angularSpeed_ = degrees; }
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration) { acceleration_ = acceleration; }
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance) { stoppingDistance_ = distance; }
    float Radius() const { return radius_; }
    float Height() const { return height_; }
    // How far above the mesh the object's position is held.
    float BaseOffset() const { return baseOffset_; }
    // Whether the agent turns its object to face where it goes...
    bool UpdateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool on) { updateRotation_ = on; }
    // ...and, turning it, holds its up axis to the world's up (else it turns about its own).
    bool UpdateUpAxis() const { return updateUpAxis_; }
    void SetUpdateUpAxis(bool on) { updateUpAxis_ = on; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;
    friend struct NavMeshAgentFields;

    // Authored.
    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float baseOffset_ = 0.0f;
    bool updateRotation_ = true;
    bool updateUpAxis_ = true;
    bool isStopped_ = false;

    // Run time, kept by the navigation world.
    NavigationWorld* world_ = nullptr;
    int crowdIndex_ = -1;
    bool hasDestination_ = false;
    bool requestWaiting_ = false;  // the destination is yet to reach the crowd
    bool warnedOffMesh_ = false;
    Vector3 destination_;
    Vector3 velocity_;
    mutable std::vector<Vector3> corners_;
    mutable float remaining_ = 0;
    mutable std::int64_t cornersFrame_ = -1;
};

}  // namespace engine
