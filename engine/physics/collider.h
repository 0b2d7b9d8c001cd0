#pragma once

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/vector3.h"
#include "engine/physics/shape_spec.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderState;
}

// A collision volume on its scene object, on the object's layer. It belongs to the nearest
// enabled Rigidbody on its object or above it; without one it is static. A trigger takes part
// in no collision response: it reports the colliders that enter it (OnTriggerEnter).
class Collider : public Component {
public:
    ~Collider() override;

    void OnEnable() override;
    void OnDisable() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The body it moves with: the nearest enabled Rigidbody on its object or an ancestor.
    Rigidbody* AttachedRigidbody() const;
    // The world-space box around the volume.
    Bounds GetBounds() const;

    // The primitive the world builds, in the object's space before scale.
    virtual detail::ShapeSpec Spec() const = 0;

protected:
    Collider() = default;
    // The shape changed: the world rebuilds it before the next step or query.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend struct ColliderFields;

    bool isTrigger_ = false;
    PhysicsWorld* world_ = nullptr;
    detail::ColliderState* state_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center);
    Vector3 Size() const { return size_; }
    // Negative sizes are taken by their magnitude.
    void SetSize(Vector3 size);

    detail::ShapeSpec Spec() const override;

private:
    friend struct ColliderFields;
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center);
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    detail::ShapeSpec Spec() const override;

private:
    friend struct ColliderFields;
    Vector3 center_;
    float radius_ = 0.5f;
};

// A cylinder with hemispherical caps along one local axis. The height includes the caps; a
// height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
public:
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    // 0 for the x axis, 1 for y, 2 for z; other values are refused.
    int Direction() const { return direction_; }
    void SetDirection(int axis);

    detail::ShapeSpec Spec() const override;

private:
    friend struct ColliderFields;
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
