// Trigger enters. Triggers are not in Bullet's world (they never push back); after each step
// the query tree finds the colliders within each trigger's box on the new poses, and Bullet's
// contact test of the pair says whether they really overlap.

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/core/handlers.h"
#include "engine/core/safe_call.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/world_state.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_handler.h"

namespace engine {

using detail::BodyState;
using detail::ColliderState;
using detail::ShapeSpec;
using detail::TriggerPair;

namespace {

// Calls OnTriggerEnter(other) on every enabled trigger handler of the object. Callbacks may
// destroy either side, so both are looked up again before each call.
void SendTriggerEnter(ObjectId receiverId, ObjectId otherId) {
    for (std::size_t i = 0;; ++i) {
        auto* receiver = dynamic_cast<SceneObject*>(ObjectTable::Find(receiverId));
        auto* other = dynamic_cast<Collider*>(ObjectTable::Find(otherId));
        if (!receiver || !other || i >= receiver->ComponentCount()) return;
        Component& component = receiver->ComponentAt(i);
        if (!component.IsActiveAndEnabled()) continue;
        if (auto* handler = HandlerOf<TriggerEnterHandler>(component))
            SafeCall(&component, [&] { handler->OnTriggerEnter(*other); });
    }
}

// The collider's own object hears of it, and its body's object when that is another one.
void Notify(ObjectId colliderId, ObjectId otherId) {
    auto* collider = dynamic_cast<Collider*>(ObjectTable::Find(colliderId));
    if (!collider) return;
    const ObjectId owner = collider->Owner().Id();
    Rigidbody* body = collider->AttachedRigidbody();
    const ObjectId bodyOwner = body ? body->Owner().Id() : ObjectId{};
    SendTriggerEnter(owner, otherId);
    if (!bodyOwner.IsNone() && bodyOwner != owner) SendTriggerEnter(bodyOwner, otherId);
}

}  // namespace

void PhysicsWorld::Impl::DetectTriggers() {
    ReserveTriggerPairs();
    // The query tree holds every collider where the step left it; the ground rays of the next
    // step read the same tree.
    const detail::QueryTree& tree = CurrentQueryTree();
    current_.clear();
    for (std::size_t i = 0; i < queryItems_.size(); ++i) {
        if (queryItems_[i].collider->trigger) CollectTriggerContacts(tree, static_cast<int>(i));
    }
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    // Entered: overlapping now, not after the step before.
    std::set_difference(current_.begin(), current_.end(), previous_.begin(), previous_.end(),
                        std::back_inserter(entered_));
    previous_.swap(current_);
}

// Room for every trigger touching every collider at once (a manifold holds up to four points,
// each noted before the pairs are made unique), made when the world grows: a step in the middle
// of a race never allocates because more runners stand in a trigger than ever before.
void PhysicsWorld::Impl::ReserveTriggerPairs() {
    const std::size_t pairs = triggerCount_ * colliders.size();
    if (current_.capacity() >= 4 * pairs) return;
    for (auto* list : {&current_, &previous_}) list->reserve(4 * pairs);
    for (auto* list : {&entered_, &dispatching_}) list->reserve(pairs);
}

namespace {

// The collision object Bullet knows the item by: its body's for a body's part.
const btCollisionObject* ObjectOf(const PhysicsWorld::Impl::QueryItem& item) {
    return item.body ? item.body->body.get() : item.collider->object.get();
}

// Bullet's contact test of one pair keeps only whether the two touch.
class TouchResult : public btManifoldResult {
public:
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        touching = touching || depth <= 0.0f;  // touching counts
    }
    bool touching = false;
};

}  // namespace

void PhysicsWorld::Impl::CollectTriggerContacts(const detail::QueryTree& tree, int item) {
    const QueryItem& trigger = queryItems_[static_cast<std::size_t>(item)];
    const detail::PairSide side = detail::SideOf(ObjectOf(trigger));
    btVector3 lo, hi;
    trigger.collider->shape->getAabb(trigger.frame, lo, hi);
    tree.Box(lo, hi, ~0u, [&](int otherItem) {
        if (otherItem == item) return;
        const QueryItem& other = queryItems_[static_cast<std::size_t>(otherItem)];
        // Two triggers meet once, in the older one's pass.
        if (other.collider->trigger && other.collider->order < trigger.collider->order) return;
        if (!filter_.MayMeet(side, detail::SideOf(ObjectOf(other)))) return;
        if (Touching(trigger, other)) AddTriggerPair(*trigger.collider, *other.collider);
    });
}

bool PhysicsWorld::Impl::Touching(const QueryItem& a, const QueryItem& b) {
    const btCollisionShape* shapeA = a.collider->shape.get();
    const btCollisionShape* shapeB = b.collider->shape.get();
    if (shapeA->isConvex() && shapeB->isConvex()) {
        // Bullet's GJK between the shapes' cores, then their margins (a capsule's radius, a
        // sphere's, a box's rounding): whether they meet, without the depth of a contact.
        const auto* convexA = static_cast<const btConvexShape*>(shapeA);
        const auto* convexB = static_cast<const btConvexShape*>(shapeB);
        btGjkEpaSolver2::sResults results;
        const btVector3 guess = b.frame.getOrigin() - a.frame.getOrigin();
        if (!btGjkEpaSolver2::Distance(convexA, a.frame, convexB, b.frame, guess, results)) {
            return true;  // the cores overlap, or touch too closely to tell apart
        }
        return results.distance <= convexA->getMargin() + convexB->getMargin();
    }
    // A mesh or a height field: Bullet's contact test of the pair, on a manifold of its own.
    const btCollisionObjectWrapper wrapA(nullptr, a.collider->shape.get(), ObjectOf(a), a.frame,
                                         -1, -1);
    const btCollisionObjectWrapper wrapB(nullptr, b.collider->shape.get(), ObjectOf(b), b.frame,
                                         -1, -1);
    btCollisionAlgorithm* algorithm =
        dispatcher_.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!algorithm) return false;
    TouchResult result(&wrapA, &wrapB);
    algorithm->processCollision(&wrapA, &wrapB, world_.getDispatchInfo(), &result);
    // The algorithm's own manifold goes with it, the last one made, so the step's manifolds
    // keep their order.
    algorithm->~btCollisionAlgorithm();
    dispatcher_.freeCollisionAlgorithm(algorithm);
    return result.touching;
}

void PhysicsWorld::Impl::AddTriggerPair(const ColliderState& a, const ColliderState& b) {
    // The trigger comes first; of two triggers, the older.
    const bool aFirst = a.trigger && (!b.trigger || a.order < b.order);
    const ColliderState& trigger = aFirst ? a : b;
    const ColliderState& other = aFirst ? b : a;
    // A body's parts may sit on other layers than the body itself.
    if (!filter_.Collide(trigger.layer, other.layer)) return;
    current_.push_back(TriggerPair{trigger.order, other.order, trigger.id, other.id});
}

void PhysicsWorld::Impl::ForgetPairsOf(const ColliderState& collider) {
    std::erase_if(previous_, [&](const TriggerPair& pair) {
        return pair.triggerOrder == collider.order || pair.otherOrder == collider.order;
    });
}

void PhysicsWorld::Impl::DispatchTriggerEnters() {
    // A callback may step the world again; the enters of that step wait for the next dispatch.
    if (entered_.empty() || dispatchingNow_) return;
    dispatchingNow_ = true;
    dispatching_.swap(entered_);
    for (const TriggerPair& pair : dispatching_) {
        Notify(pair.trigger, pair.other);
        Notify(pair.other, pair.trigger);
    }
    dispatching_.clear();
    dispatchingNow_ = false;
}

}  // namespace engine
