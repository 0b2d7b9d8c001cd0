/*
 * Keeps each transform's local pose, works out its world pose on demand and moves objects within
 * the hierarchy. World setters convert their value into the parent's space and go through the
 * local setters. MarkWorldStale flags a transform and everything below it, and World recomputes a
 * flagged pose when it is next read, parents first. The tree itself is held by the scene objects,
 * so SetParent and SetSiblingIndex move the owning pointers there, and Parent asks the owner.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"

namespace engine {
namespace {

// An axis scaled to zero cannot be undone, so it gives 0 instead of infinity or NaN: (6, 4, 5) by
// (2, 0, 1) is (3, 0, 5).
Vector3 Divide(Vector3 v, Vector3 by) {
    auto safe = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safe(v.x, by.x), safe(v.y, by.y), safe(v.z, by.z)};
}

}  // namespace

void Transform::MarkWorldStale() {
    // World refreshes the parents before the node itself, so everything below a stale transform is
    // stale already and the walk can stop here. The skip in the loop below rests on the same rule.
    if (worldStale_) return;
    worldStale_ = true;
    if (!HasOwner() || Owner().ChildCount() == 0) return;
    // A loop with a stack of its own, not recursion: hierarchies may be deep.
    static thread_local std::vector<SceneObject*> pending;
    // The stack is shared by all calls on this thread and keeps its capacity. Draining only down
    // to `base` leaves the entries of an outer call alone.
    const std::size_t base = pending.size();
    pending.push_back(&Owner());
    while (pending.size() > base) {
        SceneObject* node = pending.back();
        pending.pop_back();
        for (std::size_t i = 0; i < node->ChildCount(); ++i) {
            Transform& child = node->ChildAt(i).GetTransform();
            if (child.worldStale_) continue;
            child.worldStale_ = true;
            pending.push_back(&child.Owner());
        }
    }
}

const Transform::WorldPose& Transform::World() const {
    if (!worldStale_) return world_;
    // The same arithmetic as walking up the parents at every read, so results do not depend
    // on what was cached.
    const Transform* parent = Parent();
    if (parent) {
        const WorldPose& up = parent->World();
        // TransformPoint applies each ancestor's scale and rotation in turn. Building the position
        // from up.lossyScale would give another result where a rotated node sits under an uneven
        // scale.
        world_.position = parent->TransformPoint(localPosition_);
        world_.rotation = up.rotation * localRotation_;
        world_.lossyScale = Vector3::Scale(up.lossyScale, localScale_);
    } else {
        world_ = WorldPose{localPosition_, localRotation_, localScale_};
    }
    worldStale_ = false;
    return world_;
}

void Transform::SetLocalRotation(Quaternion rotation) {
    // Rotate multiplies onto the stored value, so normalising at each write keeps rounding errors
    // from building up in its length.
    localRotation_ = rotation.Normalized();
    Touch();
}

void Transform::SetPosition(Vector3 position) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quaternion rotation) {
    const Transform* parent = Parent();
    // World rotation is parent * local, so local is the parent's inverse * world: under a parent
    // turned 90 degrees about Y, a world turn of 120 about Y is stored as 30.
    SetLocalRotation(parent ? Quaternion::Inverse(parent->Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    // The order of the two calls does not matter, since each conversion reads only the parent's
    // pose.
    SetPosition(position);
    SetRotation(rotation);
}

void Transform::SetForward(Vector3 direction) {
    SetRotation(Quaternion::LookRotation(direction, Vector3::Up()));
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale comes first, then rotation, then position: with scale 2, no rotation and position (5,
    // 0, 0), the point (1, 0, 0) becomes (7, 0, 0) in the parent.
    Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Transform* parent = Parent();
    Vector3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    // Undoes TransformPoint's steps in reverse, after the recursion has brought the point down
    // from the root: (7, 0, 0) less (5, 0, 0), over scale 2, is (1, 0, 0) again.
    return Divide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
    // Only rotation is undone, so the vector keeps its length whatever the scales are.
    return Quaternion::Inverse(Rotation()) * world;
}

Vector3 Transform::TransformVector(Vector3 local) const {
    // As in TransformPoint but without the position: an offset between two points does not depend
    // on where the transform stands.
    Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, local);
    const Transform* parent = Parent();
    return parent ? parent->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(Vector3 world) const {
    const Transform* parent = Parent();
    Vector3 inParent = parent ? parent->InverseTransformVector(world) : world;
    return Divide(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

void Transform::Rotate(Vector3 eulerDegrees) {
    // Multiplying on the right turns the object about its own axes, not its parent's.
    SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees));
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 direction = worldTarget - Position();
    // A target at the transform's own position gives no direction to face, so the rotation is left
    // as it is.
    if (direction == Vector3::Zero()) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

Transform* Transform::Parent() const {
    SceneObject* parent = Owner().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject& self = Owner();
    if (parent == Parent()) return;
    // A cycle would cut the subtree off from its scene's roots, and walks up through Parent would
    // never end.
    if (parent && (parent == this || parent->IsChildOf(*this))) {
        Log::Error("a transform cannot become a child of itself or of its own descendant", this);
        return;
    }
    // Read before the move, because afterwards the same calls would be worked out against the new
    // parent.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();

    std::unique_ptr<SceneObject> owned = self.scene_->Detach(self);
    if (parent) {
        SceneObject& newParent = parent->Owner();
        owned->parent_ = &newParent;
        newParent.scene_->AdoptInto(std::move(owned), &newParent);
    } else {
        // Detach clears parent_ but leaves scene_ alone, so the object becomes a root of the scene
        // it was already in.
        self.scene_->AdoptInto(std::move(owned), nullptr);
    }

    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        const Transform* p = Parent();
        // Lossy scale is the product of the scales per axis, so dividing restores it: 6 under a
        // parent of 2 is stored as 3. An axis on which the parent's scale is 0 gets 0.
        SetLocalScale(p ? Divide(scale, p->LossyScale()) : scale);
    }
    // Without worldPositionStays no local value has been written, yet the world pose has changed
    // with the parent.
    Touch();
    GetEngine().GetLifecycle().Reconcile(self);
}

Transform& Transform::Root() {
    Transform* node = this;
    while (Transform* parent = node->Parent()) node = parent;
    return *node;
}

int Transform::ChildCount() const {
    return static_cast<int>(Owner().ChildCount());
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        throw std::out_of_range("child index " + std::to_string(index) + " is out of range");
    }
    return Owner().ChildAt(static_cast<std::size_t>(index)).GetTransform();
}

int Transform::SiblingIndex() const {
    const SceneObject& self = Owner();
    const SceneObject* parent = self.Parent();
    if (!parent) return self.GetScene().RootIndexOf(self);
    for (std::size_t i = 0; i < parent->ChildCount(); ++i) {
        if (&parent->ChildAt(i) == &self) return static_cast<int>(i);
    }
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    SceneObject& self = Owner();
    auto& siblings = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& node) { return node.get() == &self; });
    if (it == siblings.end()) return;
    std::unique_ptr<SceneObject> node = std::move(*it);
    siblings.erase(it);
    // The index counts positions after the removal: moving A to 2 in [A, B, C] gives [B, C, A]. A
    // larger index also lands at the end, and a negative one at the front.
    const auto at =
        std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(siblings.size()));
    siblings.insert(siblings.begin() + at, std::move(node));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* node = this; node; node = node->Parent()) {
        if (node == &ancestor) return true;
    }
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (int i = 0; i < ChildCount(); ++i) {
        Transform& child = GetChild(i);
        if (child.Owner().Name() != head) continue;
        if (slash == std::string_view::npos) return &child;
        // Siblings may share a name, so a failed branch does not end the search: for "arm/hand", a
        // second "arm" is tried when the first has no "hand".
        if (Transform* found = child.Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

ENGINE_REGISTER_TYPE(Transform, "Transform") {}

}  // namespace engine
