#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;

namespace detail {
struct BodyState;
}

// Puts its scene object under the physics simulation. The colliders on the object and below it
// (down to another Rigidbody) make up its shape. Between steps the body follows its transform
// when code moves the transform; after each step the transform takes the body's pose.
//
// Every property reads back what was written, at once; a read that depends on what the world
// builds from the components (the centre of mass, sleeping) has the world catch up first, as
// queries do. Forces and impulses are not properties: they wait for the next step, and
// Velocity() reads the old velocity until the step has run. Angular quantities are in radians
// and world axes.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    void OnEnable() override;
    void OnDisable() override;

    float Mass() const { return mass_; }
    // Refused with a warning unless positive.
    void SetMass(float mass);
    // Linear and angular drag: each step the velocity is divided by (1 + drag × step).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Kinematic bodies move only when told to (MovePosition, MoveRotation, their transform);
    // they push dynamic bodies and ignore forces. Their velocity comes from their moves.
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);

    // In the object's local space. By default the volume-weighted centre of its colliders;
    // setting it pins it (zero makes it the object's origin) until ResetCenterOfMass.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(Vector3 local);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;

    Vector3 Velocity() const;
    // Replaces the velocity at once; frozen axes stay still. Refused, with a warning, for a
    // kinematic body.
    void SetVelocity(Vector3 velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);

    // The pose of the object the body drives (not of its centre of mass).
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Puts the body and its transform there at once, keeping its velocity. A kinematic body
    // pushes what it moves through on the next step.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

private:
    friend class PhysicsWorld;
    friend struct RigidbodyFields;

    // What waits for the next step.
    struct Pending {
        Vector3 force, acceleration, impulse, velocityChange;
        Vector3 torque, angularAcceleration, angularImpulse, angularVelocityChange;
        bool any = false;
    };

    void StructureChanged();
    Vector3 FreezeLinear(Vector3 velocity) const;
    Vector3 FreezeAngular(Vector3 velocity) const;
    bool RefusedWhileKinematic(const char* what) const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    std::optional<Vector3> centerOfMass_;
    Pending pending_;
    // Kept while the body is out of the simulation, handed to it when it joins.
    Vector3 velocity_;
    Vector3 angularVelocity_;
    PhysicsWorld* world_ = nullptr;
    detail::BodyState* state_ = nullptr;
};

}  // namespace engine
