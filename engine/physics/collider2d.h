#pragma once

#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace engine {

class Physics2DWorld;

namespace detail {
struct Collider2DState;
}

// A static shape of the two-dimensional physics world, in its object's x-y plane (z is
// dropped; the object's turn about z turns it), on the object's layer. It exists for the 2D
// queries only: nothing in the 2D world moves by itself.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    void OnEnable() override;
    void OnDisable() override;

    Vector2 Offset() const { return offset_; }
    void SetOffset(Vector2 offset);

protected:
    Collider2D() = default;
    void ShapeChanged();

private:
    friend class Physics2DWorld;
    friend struct Collider2DFields;

    Vector2 offset_;
    Physics2DWorld* world_ = nullptr;
    detail::Collider2DState* state_ = nullptr;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 Size() const { return size_; }
    void SetSize(Vector2 size);

private:
    friend struct Collider2DFields;
    Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);

private:
    friend struct Collider2DFields;
    float radius_ = 0.5f;
};

}  // namespace engine
