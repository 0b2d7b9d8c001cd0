/*
 * Ties 2D colliders to the physics world: enabling one adds it, disabling or destroying it removes
 * it, and a setter stores its value before telling the world of the change. While the world
 * pointer is null, setters only store.
 */
#include "engine/physics/collider2d.h"

#include <cmath>

#include "engine/content/registration.h"
#include "engine/physics/physics2d.h"

namespace engine {

Collider2D::~Collider2D() {
    // Null once OnDisable has run, so a disabled collider is not removed twice.
    if (world_) world_->Remove(*this);
}

void Collider2D::OnEnable() {
    world_ = &Physics2DWorld::Install(GetEngine());
    world_->Add(*this);
}

void Collider2D::OnDisable() {
    if (world_) world_->Remove(*this);
    world_ = nullptr;
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    if (world_) world_->Changed(*this);
}

void BoxCollider2D::SetSize(Vector2 size) {
    // Signs are dropped: (-2, 3) is stored as (2, 3).
    size_ = {std::fabs(size.x), std::fabs(size.y)};
    ShapeChanged();
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = std::fabs(radius);
    ShapeChanged();
}

// The colliders befriend this struct, which lets it name their private fields; the builder's type
// picks the overload.
struct Collider2DFields {
    static void Describe(TypeBuilder<Collider2D>& type) {
        type.Field("offset", &Collider2D::offset_);
    }
    static void Describe(TypeBuilder<BoxCollider2D>& type) {
        type.Base<Collider2D>().Field("size", &BoxCollider2D::size_);
    }
    static void Describe(TypeBuilder<CircleCollider2D>& type) {
        type.Base<Collider2D>().Field("radius", &CircleCollider2D::radius_);
    }
};

ENGINE_REGISTER_TYPE(Collider2D, "Collider2D") {
    Collider2DFields::Describe(type);
}
ENGINE_REGISTER_TYPE(BoxCollider2D, "BoxCollider2D") {
    Collider2DFields::Describe(type);
}
ENGINE_REGISTER_TYPE(CircleCollider2D, "CircleCollider2D") {
    Collider2DFields::Describe(type);
}

}  // namespace engine
