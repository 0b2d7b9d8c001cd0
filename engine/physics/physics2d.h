#pragma once

#include <memory>

#include "engine/core/module.h"
#include "engine/core/ref.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"

namespace engine {

class EngineCore;
class Transform;

// Where a 2D ray met a collider; false when it met none.
struct RaycastHit2D {
    Vector2 point;
    Vector2 normal;
    float distance = 0;
    float fraction = 0;  // distance over the ray's length (0 for an endless ray)
    Ref<Collider2D> collider;

    Transform* GetTransform() const;
    explicit operator bool() const { return collider.Get() != nullptr; }
};

// The running engine's two-dimensional physics (EngineCore::Current()).
class Physics2D {
public:
    // The first collider along the ray on the layers of layerMask. The direction need not be
    // unit length; the distance is in world units. A ray does not hit a collider it starts in.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                int layerMask = kAllLayers);
};

// The engine module behind Physics2D: a Box2D world of the enabled 2D colliders, kept in line
// with their transforms before each query.
class Physics2DWorld : public EngineModule {
public:
    explicit Physics2DWorld(EngineCore& engine);
    ~Physics2DWorld() override;

    // The engine's world, added on first use.
    static Physics2DWorld& Install(EngineCore& engine);

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask);

    class Impl;

private:
    friend class Collider2D;
    void Add(Collider2D& collider);
    void Remove(Collider2D& collider);
    void Changed(Collider2D& collider);

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
