/*
 * Keeps a Box2D world of static bodies, one for each collider handed in, and answers raycasts
 * against it. Adding or changing a collider only marks work as pending; a sync at the start of a
 * step or ray query then moves bodies and rebuilds fixtures from the colliders' transforms. Each
 * fixture carries a pointer to its collider's state record, which is how a Box2D hit leads back to
 * the engine's collider. The public classes forward to one implementation object, held by a module
 * installed on the engine.
 */
#include "engine/physics/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine_core.h"
#include "engine/core/transform.h"
#include "engine/physics/internal/pose_stamp.h"

namespace engine {

namespace detail {

struct Collider2DState {
    Collider2D* collider = nullptr;
    // The collider's instance id: sorts the collider list and breaks ties between equally distant
    // hits.
    std::int64_t order = 0;
    b2Body* body = nullptr;
    std::uint64_t poseStamp = 0;
    // The scale the present fixture was built with; a different one forces a rebuild.
    Vector3 scale{1, 1, 1};
    bool shapeDirty = true;
};

}  // namespace detail

using detail::Collider2DState;

namespace {

b2Vec2 ToBox2D(Vector2 v) {
    return {v.x, v.y};
}

Vector2 FromBox2D(const b2Vec2& v) {
    return {v.x, v.y};
}

// The closest fixture on the wanted layers; equal fractions go to the older collider.
class ClosestRay : public b2RayCastCallback {
public:
    // The cast to unsigned keeps the later right shift free of sign bits when the mask is ~0.
    explicit ClosestRay(int layerMask) : layerMask_(static_cast<unsigned>(layerMask)) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        const auto* state =
            reinterpret_cast<const Collider2DState*>(fixture->GetUserData().pointer);
        // Returning -1 makes Box2D skip this fixture and carry on with the ray unclipped.
        if (!((layerMask_ >> state->collider->Owner().Layer()) & 1u)) return -1.0f;
        if (!hit || fraction < this->fraction ||
            (fraction == this->fraction && state->order < hit->order)) {
            hit = state;
            this->point = FromBox2D(point);
            this->normal = FromBox2D(normal);
            this->fraction = fraction;
        }
        // Clips the ray here, so Box2D goes on looking only for hits no farther than this one.
        return fraction;
    }

    const Collider2DState* hit = nullptr;
    Vector2 point, normal;
    float fraction = 1.0f;

private:
    unsigned layerMask_;
};

}  // namespace

class Physics2DWorld::Impl {
public:
    explicit Impl(EngineCore& engine) : engine_(&engine), world_(b2Vec2(0.0f, 0.0f)) {}

    void Add(Collider2D& collider) {
        auto state = std::make_unique<Collider2DState>();
        state->collider = &collider;
        state->order = collider.InstanceId();
        b2BodyDef definition;
        definition.type = b2_staticBody;
        state->body = world_.CreateBody(&definition);
        collider.state_ = state.get();
        // Finds the sorted position by id, so the list stays ordered even if colliders are enabled
        // out of order.
        auto at =
            std::lower_bound(colliders_.begin(), colliders_.end(), state->order,
                             [](const auto& c, std::int64_t order) { return c->order < order; });
        colliders_.insert(at, std::move(state));
        dirty_ = true;
    }

    void Remove(Collider2D& collider) {
        Collider2DState* state = collider.state_;
        if (!state) return;
        // Destroying the body takes its fixtures too, so no fixture is left pointing at the state
        // erased below. The world needs no sync afterwards.
        world_.DestroyBody(state->body);
        collider.state_ = nullptr;
        std::erase_if(colliders_, [&](const auto& c) { return c.get() == state; });
    }

    void Changed(Collider2D& collider) {
        // An unregistered collider needs no mark: a new state starts with its shape dirty.
        if (!collider.state_) return;
        collider.state_->shapeDirty = true;
        dirty_ = true;
    }

    void Step(float step) {
        Sync();
        // Nothing moves by itself, but the step lets Box2D settle the proxies moved by Sync.
        world_.Step(step, 1, 1);
    }

    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
        RaycastHit2D result;
        const Vector2 unit = direction.Normalized();
        // The negated comparison also turns away a NaN distance.
        if (unit == Vector2::Zero() || !(distance > 0.0f)) return result;
        // Must come before Reach, which measures the fixtures as they now stand.
        Sync();
        // Box2D needs a finite end point. If the farthest corner is 5 away, an infinite distance
        // becomes 6.
        const float length = std::min(distance, Reach(origin));
        if (!(length > 0.0f)) return result;
        ClosestRay ray(layerMask);
        world_.RayCast(&ray, ToBox2D(origin), ToBox2D(origin + unit * length));
        if (!ray.hit) return result;
        result.point = ray.point;
        result.normal = ray.normal;
        // Box2D's fraction is of the shortened ray, the result's of the requested one: with length
        // 6 and a request of 12, a hit at 0.5 gives distance 3 and fraction 0.25.
        result.distance = ray.fraction * length;
        result.fraction = std::isinf(distance) ? 0.0f : result.distance / distance;
        result.collider = ray.hit->collider;
        return result;
    }

    ~Impl() {
        // Colliders may outlive the world, so both of their pointers into it are cleared.
        for (auto& state : colliders_) {
            state->collider->state_ = nullptr;
            state->collider->world_ = nullptr;
        }
    }

private:
    void Sync() {
        // Additions and shape changes set the flag, while moved transforms show up as a new
        // version; with neither, the whole pass is skipped.
        if (!dirty_ && syncedVersion_ == engine_->TransformVersion()) return;
        for (auto& state : colliders_) SyncCollider(*state);
        dirty_ = false;
        syncedVersion_ = engine_->TransformVersion();
    }

    void SyncCollider(Collider2DState& state) {
        const Transform& transform = state.collider->GetTransform();
        const std::uint64_t stamp = detail::PoseStamp(transform, nullptr);
        if (stamp != state.poseStamp) {
            state.poseStamp = stamp;
            const Vector3 position = transform.Position();
            // The angle is that of the turned right axis seen in the XY plane: an axis of (0, 1,
            // 0) gives a quarter turn.
            const Vector3 right = transform.Rotation() * Vector3::Right();
            state.body->SetTransform(b2Vec2(position.x, position.y), std::atan2(right.y, right.x));
            // A Box2D body has position and angle but no scale, so scale has to be built into the
            // fixture.
            if (!(transform.LossyScale() == state.scale)) state.shapeDirty = true;
        }
        if (state.shapeDirty) BuildFixture(state, transform.LossyScale());
    }

    void BuildFixture(Collider2DState& state, Vector3 scale) {
        // Cleared before the early returns below, so a collider without a usable shape is not
        // retried at every sync.
        state.shapeDirty = false;
        state.scale = scale;
        while (b2Fixture* fixture = state.body->GetFixtureList())
            state.body->DestroyFixture(fixture);
        // Sizes take the absolute scale, but the offset keeps its sign: with x scale -2, a width
        // of 3 gives a half width of 3, and an offset of 1 becomes -2.
        const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
        const Vector2 offset = Vector2::Scale(state.collider->Offset(), {scale.x, scale.y});
        b2FixtureDef definition;
        // The states are held by unique_ptr, so this address stays valid as the vector grows or
        // shifts.
        definition.userData.pointer = reinterpret_cast<std::uintptr_t>(&state);
        b2PolygonShape box;
        b2CircleShape circle;
        if (auto* boxCollider = dynamic_cast<const BoxCollider2D*>(state.collider)) {
            const Vector2 half{boxCollider->Size().x * sx * 0.5f,
                               boxCollider->Size().y * sy * 0.5f};
            if (!(half.x > 0.0f && half.y > 0.0f)) return;  // Box2D has no flat boxes
            box.SetAsBox(half.x, half.y, ToBox2D(offset), 0.0f);
            definition.shape = &box;
        } else if (auto* circleCollider = dynamic_cast<const CircleCollider2D*>(state.collider)) {
            circle.m_p = ToBox2D(offset);
            // A circle cannot stretch, so the larger scale wins: radius 0.5 at scale (2, 3)
            // becomes 1.5.
            circle.m_radius = circleCollider->Radius() * std::max(sx, sy);
            if (!(circle.m_radius > 0.0f)) return;
            definition.shape = &circle;
        } else {
            return;
        }
        // Box2D clones the shape, so the local box and circle may go out of scope.
        state.body->CreateFixture(&definition);
    }

    // How far an endless ray must go to leave every collider behind.
    float Reach(Vector2 origin) const {
        float reach = 0.0f;
        for (const auto& state : colliders_) {
            for (const b2Fixture* f = state->body->GetFixtureList(); f; f = f->GetNext()) {
                // Polygons and circles have a single child shape, hence index 0.
                const b2AABB& box = f->GetAABB(0);
                for (const b2Vec2& corner :
                     {box.lowerBound, box.upperBound, b2Vec2(box.lowerBound.x, box.upperBound.y),
                      b2Vec2(box.upperBound.x, box.lowerBound.y)}) {
                    reach = std::max(reach, Vector2::Distance(origin, FromBox2D(corner)));
                }
            }
        }
        // The farthest point of a box is one of its corners; the extra unit carries the ray past
        // it and keeps the length positive in an empty world.
        return reach + 1.0f;
    }

    EngineCore* engine_;
    b2World world_;
    std::vector<std::unique_ptr<Collider2DState>> colliders_;
    std::uint64_t syncedVersion_ = ~0ull;
    bool dirty_ = true;
};

Physics2DWorld::Physics2DWorld(EngineCore& engine) : impl_(std::make_unique<Impl>(engine)) {}

Physics2DWorld::~Physics2DWorld() = default;

Physics2DWorld& Physics2DWorld::Install(EngineCore& engine) {
    if (auto* world = engine.FindModule<Physics2DWorld>()) return *world;
    return engine.AddModule<Physics2DWorld>();
}

std::vector<PhaseSlot> Physics2DWorld::Phases() const {
    // After the 3D world, whose bodies it does not see: the order only fixes the journal.
    return {{FramePhase::FixedStep, 10}};
}

void Physics2DWorld::Run(FramePhase, EngineCore& engine) {
    impl_->Step(engine.GetClock().fixedDeltaTime);
}

RaycastHit2D Physics2DWorld::Raycast(Vector2 origin, Vector2 direction, float distance,
                                     int layerMask) {
    return impl_->Raycast(origin, direction, distance, layerMask);
}

void Physics2DWorld::Add(Collider2D& collider) {
    impl_->Add(collider);
}

void Physics2DWorld::Remove(Collider2D& collider) {
    impl_->Remove(collider);
}

void Physics2DWorld::Changed(Collider2D& collider) {
    impl_->Changed(collider);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    return Physics2DWorld::Install(EngineCore::Current())
        .Raycast(origin, direction, distance, layerMask);
}

Transform* RaycastHit2D::GetTransform() const {
    Collider2D* hit = collider.Get();
    return hit ? &hit->GetTransform() : nullptr;
}

}  // namespace engine
