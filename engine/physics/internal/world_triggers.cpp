// Trigger enters. Bullet's own contact pass runs at the start of a step, on the poses before
// it; so after the step the pairs with a trigger are tested once more, on the new poses, and
// their contact manifolds say which colliders really overlap (the broadphase alone would
// report bounding boxes).

#include <algorithm>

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

bool Overlapping(const btManifoldPoint& point) {
    return point.getDistance() <= 0.0f;  // touching counts
}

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

const ColliderState* PhysicsWorld::Impl::PartOf(const btCollisionObject* object, int partId,
                                                int index) {
    if (const ColliderState* own = detail::ColliderOf(object)) return own;
    const BodyState* body = detail::BodyOf(object);
    if (!body || body->solids.empty()) return nullptr;
    if (body->solids.size() == 1) return body->solids[0];
    // A compound names its child with part -1; a triangle mesh child names its triangle
    // instead, which leaves the body's mesh as the part.
    if (partId == -1 && index >= 0 && index < static_cast<int>(body->solids.size())) {
        return body->solids[static_cast<std::size_t>(index)];
    }
    for (const ColliderState* part : body->solids) {
        if (part->primitive.kind == ShapeSpec::Kind::Mesh) return part;
    }
    return body->solids[0];
}

void PhysicsWorld::Impl::DetectTriggers() {
    ReserveTriggerPairs();
    world_.updateAabbs();
    world_.computeOverlappingPairs();
    current_.clear();
    btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) CollectTriggerContacts(pairs[i]);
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

void PhysicsWorld::Impl::CollectTriggerContacts(btBroadphasePair& pair) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const ColliderState* ca = detail::ColliderOf(a);
    const ColliderState* cb = detail::ColliderOf(b);
    if (!(ca && ca->trigger) && !(cb && cb->trigger)) return;
    dispatcher_.getNearCallback()(pair, dispatcher_, world_.getDispatchInfo());
    if (!pair.m_algorithm) return;
    manifolds_.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds_);
    for (int m = 0; m < manifolds_.size(); ++m) {
        const btPersistentManifold& manifold = *manifolds_[m];
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            if (!Overlapping(point)) continue;
            const ColliderState* first =
                PartOf(manifold.getBody0(), point.m_partId0, point.m_index0);
            const ColliderState* second =
                PartOf(manifold.getBody1(), point.m_partId1, point.m_index1);
            if (first && second) AddTriggerPair(*first, *second);
        }
    }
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
