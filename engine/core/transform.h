#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine_core.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
// Every scene object has exactly one, created with it; it cannot be removed. A derived class
// (a user-interface rectangle) may stand in for it, chosen when the object is made.
//
// The world pose (position, rotation, scale) is worked out on first read and kept until the
// transform or one of its ancestors changes.
class Transform : public Component {
public:
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position) {
        localPosition_ = position;
        Touch();
    }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale) {
        localScale_ = scale;
        Touch();
    }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    // World space. A root's world pose is its local one, read straight through.
    Vector3 Position() const { return IsRoot() ? localPosition_ : World().position; }
    void SetPosition(Vector3 position);
    Quaternion Rotation() const { return IsRoot() ? localRotation_ : World().rotation; }
    void SetRotation(Quaternion rotation);
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The world scale as far as a scale vector can express it (exact without skew).
    Vector3 LossyScale() const { return IsRoot() ? localScale_ : World().lossyScale; }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    // Turns the object so that its forward axis is the given world direction.
    void SetForward(Vector3 direction);

    // Local to world and back: points take position, rotation and scale; directions only the
    // rotation; vectors rotation and scale.
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const;
    Vector3 TransformVector(Vector3 local) const;
    Vector3 InverseTransformVector(Vector3 world) const;

    void Translate(Vector3 worldOffset) { SetPosition(Position() + worldOffset); }
    // Turns by Euler angles about the object's own axes.
    void Rotate(Vector3 eulerDegrees);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());

    Transform* Parent() const;
    // Re-parents, by default keeping the world pose; null makes it a root of its scene.
    // Refused (with an error in the log) when it would make a cycle.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const;
    Transform& GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;
    // A descendant by name, or by a path of names such as "Body/Head".
    Transform* Find(std::string_view path) const;

    // Bumped on every change of the local pose; lets bodies notice moves made by code. The
    // engine's TransformVersion moves with every such change, so caches of world poses (the
    // physics queries) skip their checks while it stands still.
    std::uint32_t Version() const { return version_; }

private:
    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 lossyScale;
    };

    bool IsRoot() const { return !HasOwner() || !Owner().Parent(); }
    void Touch() {
        ++version_;
        if (HasOwner()) GetEngine().TransformChanged();
        if (!worldStale_) MarkWorldStale();
    }
    // The subtree's cached world poses are out of date. A stale transform's descendants are
    // all stale too, which lets the walk stop early.
    void MarkWorldStale();
    const WorldPose& World() const;

    Vector3 localPosition_ = Vector3::Zero();
    Quaternion localRotation_ = Quaternion::Identity();
    Vector3 localScale_ = Vector3::One();
    std::uint32_t version_ = 0;
    mutable WorldPose world_;
    mutable bool worldStale_ = true;
};

}  // namespace engine
