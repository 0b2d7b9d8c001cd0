/*
 * Connects colliders to the PhysicsWorld and describes their shapes to it. Each concrete collider
 * turns its fields into a ShapeSpec, and GetBounds works from that spec and the transform alone. A
 * setter stores its value and calls ShapeChanged, which tells the world only while the collider is
 * enabled, because world_ is set in OnEnable and cleared in OnDisable. The last part registers the
 * types and their fields for content.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The world box around a local box turned and scaled by the transform.
Bounds WorldBoundsOf(const Transform& transform, Vector3 center, Vector3 extents) {
    const Vector3 worldCenter = transform.TransformPoint(center);
    // A mirrored object has a negative scale, which would otherwise shrink the box or turn it
    // inside out.
    const Vector3 scaled = Vector3::Scale(Abs(transform.LossyScale()), extents);
    const Quaternion r = transform.Rotation();
    // Each local axis adds the absolute parts of its turned direction times its half length. A
    // unit box turned 45 degrees about y reaches 0.707 * 0.5 + 0.707 * 0.5 = 0.707 along x.
    const Vector3 x = Abs(r * Vector3::Right()) * scaled.x;
    const Vector3 y = Abs(r * Vector3::Up()) * scaled.y;
    const Vector3 z = Abs(r * Vector3::Forward()) * scaled.z;
    Bounds result;
    result.center = worldCenter;
    result.extents = x + y + z;
    return result;
}

}  // namespace

Collider::~Collider() {
    // Covers a collider destroyed while still enabled. The concrete part is already gone here, so
    // its Spec() can no longer be reached.
    if (world_) world_->Remove(*this);
}

void Collider::OnEnable() {
    world_ = &PhysicsWorld::Install(GetEngine());
    world_->Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
    // From here on setters only store their values; the next OnEnable adds the collider with
    // whatever they are by then.
    world_ = nullptr;
}

void Collider::SetIsTrigger(bool trigger) {
    // Setting the same value again does not bother the physics world.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (world_) world_->Changed(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    for (const SceneObject* node = &Owner(); node; node = node->Parent()) {
        if (Rigidbody* body = node->GetComponent<Rigidbody>()) {
            // A disabled body does not end the search; an active one farther up can still own this
            // collider.
            if (body->IsActiveAndEnabled()) return body;
        }
    }
    return nullptr;
}

// Computed afresh on each call, so it follows the transform at once and also works on a disabled
// collider.
Bounds Collider::GetBounds() const {
    const detail::ShapeSpec spec = Spec();
    const Transform& transform = GetTransform();
    switch (spec.kind) {
        case detail::ShapeSpec::Kind::Box:
            // SetSize already stores positive sizes, but a size can also come in through the
            // registered field, so the sign is dropped here too.
            return WorldBoundsOf(transform, spec.center, Abs(spec.size) * 0.5f);
        case detail::ShapeSpec::Kind::Sphere: {
            const Vector3 s = Abs(transform.LossyScale());
            // A sphere stays a sphere under uneven scale and takes the largest factor: radius 0.5
            // with scale (1, 3, 2) gives 1.5, a box 3 wide.
            const float r = std::fabs(spec.radius) * std::max({s.x, s.y, s.z});
            return Bounds(transform.TransformPoint(spec.center), Vector3{r, r, r} * 2.0f);
        }
        case detail::ShapeSpec::Kind::Capsule: {
            Vector3 size{spec.radius * 2, spec.radius * 2, spec.radius * 2};
            // An axis outside 0 to 2 falls back to y. Radius 0.5 and height 2 along y give (1, 2,
            // 1); a height of 0.3 is raised to 1, the two round ends alone.
            size[spec.axis >= 0 && spec.axis <= 2 ? spec.axis : 1] =
                std::max(spec.height, spec.radius * 2);
            return WorldBoundsOf(transform, spec.center, Abs(size) * 0.5f);
        }
        case detail::ShapeSpec::Kind::Mesh: {
            // The vertices the collider is built from, not the mesh's own bounds, which wait
            // for RecalculateBounds.
            if (!spec.mesh || spec.mesh->Vertices().empty())
                return Bounds(transform.Position(), Vector3::Zero());
            const std::vector<Vector3>& vertices = spec.mesh->Vertices();
            Vector3 lo = vertices.front(), hi = vertices.front();
            // Goes over all vertices on each call. The local box is what gets turned, so the
            // result can be looser than the turned mesh itself.
            for (Vector3 v : vertices) {
                lo = Vector3::Min(lo, v);
                hi = Vector3::Max(hi, v);
            }
            return WorldBoundsOf(transform, (lo + hi) * 0.5f, (hi - lo) * 0.5f);
        }
        case detail::ShapeSpec::Kind::HeightField:
            // A height field starts at spec.center and extends from there along the positive axes,
            // so its middle lies half a size further on.
            return WorldBoundsOf(transform, spec.center + Abs(spec.size) * 0.5f,
                                 Abs(spec.size) * 0.5f);
    }
    // Reached only by a kind that has no case above.
    return {};
}

void BoxCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = Abs(size);
    ShapeChanged();
}

// Fills in only what its kind uses and leaves the other members at their defaults, as do the other
// Spec() methods.
detail::ShapeSpec BoxCollider::Spec() const {
    detail::ShapeSpec spec;
    spec.kind = detail::ShapeSpec::Kind::Box;
    spec.center = center_;
    spec.size = size_;
    return spec;
}

void SphereCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = std::fabs(radius);
    ShapeChanged();
}

detail::ShapeSpec SphereCollider::Spec() const {
    detail::ShapeSpec spec;
    spec.kind = detail::ShapeSpec::Kind::Sphere;
    spec.center = center_;
    spec.radius = radius_;
    return spec;
}

void CapsuleCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = std::fabs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = std::fabs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Error("a capsule's direction must be 0 (x), 1 (y) or 2 (z)", this);
        // A refused axis leaves the old direction in place and the physics world untold.
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

detail::ShapeSpec CapsuleCollider::Spec() const {
    detail::ShapeSpec spec;
    spec.kind = detail::ShapeSpec::Kind::Capsule;
    spec.center = center_;
    spec.radius = radius_;
    spec.height = height_;
    spec.axis = direction_;
    return spec;
}

void MeshCollider::SetSharedMesh(Ref<Mesh> mesh) {
    sharedMesh_ = mesh;
    ShapeChanged();
}

detail::ShapeSpec MeshCollider::Spec() const {
    detail::ShapeSpec spec;
    spec.kind = detail::ShapeSpec::Kind::Mesh;
    // May be null when no mesh is set; GetBounds then gives an empty box at the transform's
    // position.
    spec.mesh = sharedMesh_.Get();
    return spec;
}

// Describes the fields by member pointer, so values set through them bypass the setters and their
// sign and axis checks. The overload is chosen by the type of the builder passed in.
struct ColliderFields {
    static void Describe(TypeBuilder<Collider>& type) {
        // Colliders stand while a level is edited: tools cast against them and preview on them.
        type.Field("isTrigger", &Collider::isTrigger_).RunsInEditMode();
    }
    static void Describe(TypeBuilder<BoxCollider>& type) {
        type.Base<Collider>()
            .Field("center", &BoxCollider::center_)
            .Field("size", &BoxCollider::size_);
    }
    static void Describe(TypeBuilder<SphereCollider>& type) {
        type.Base<Collider>()
            .Field("center", &SphereCollider::center_)
            .Field("radius", &SphereCollider::radius_);
    }
    static void Describe(TypeBuilder<CapsuleCollider>& type) {
        type.Base<Collider>()
            .Field("center", &CapsuleCollider::center_)
            .Field("radius", &CapsuleCollider::radius_)
            .Field("height", &CapsuleCollider::height_)
            .Field("direction", &CapsuleCollider::direction_);
    }
    static void Describe(TypeBuilder<MeshCollider>& type) {
        type.Base<Collider>().Field("sharedMesh", &MeshCollider::sharedMesh_);
    }
};

ENGINE_REGISTER_TYPE(Collider, "Collider") {
    ColliderFields::Describe(type);
}
ENGINE_REGISTER_TYPE(BoxCollider, "BoxCollider") {
    ColliderFields::Describe(type);
}
ENGINE_REGISTER_TYPE(SphereCollider, "SphereCollider") {
    ColliderFields::Describe(type);
}
ENGINE_REGISTER_TYPE(CapsuleCollider, "CapsuleCollider") {
    ColliderFields::Describe(type);
}
ENGINE_REGISTER_TYPE(MeshCollider, "MeshCollider") {
    ColliderFields::Describe(type);
}

}  // namespace engine
