#include "engine/core/lifecycle.h"

#include <algorithm>
#include <iterator>

#include "engine/core/component.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/reserve.h"
#include "engine/core/safe_call.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

bool Lifecycle::Participates(const Component& component) const {
    const SceneObject& owner = component.Owner();
    return !component.destroying_ && !owner.staged_ && owner.ActiveInHierarchy() &&
           (!editing_ || (component.type_ && component.type_->RunsInEditMode()));
}

bool DispatchList::Before(const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
}

void DispatchList::MakeRoomFor(const Component& component) {
    if (!(component.callbacks_ & callback_)) return;
    ++incoming_;
    const std::size_t waiting = waiting_.size() + incoming_;
    ReserveRoomFor(waiting_, waiting);
    ReserveRoomFor(merging_, waiting);
    ReserveRoomFor(entries_, entries_.size() + waiting);
    ReserveRoomFor(merged_, entries_.capacity());
}

void DispatchList::Add(Component& component) {
    if (!(component.callbacks_ & callback_)) return;
    if (incoming_ > 0) --incoming_;
    waiting_.push_back(Waiting{component.executionOrder_, component.sequence_, component.Id(),
                               component.listingStamp_});
}

void DispatchList::Remove(Component& component) {
    if (!(component.callbacks_ & callback_)) return;
    // A waiting entry is dropped at the merge, since the caller moved the stamp on; a merged
    // one is found by its key and left as a hole.
    const Entry key{component.executionOrder_, component.sequence_, &component};
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, Before);
    if (it != entries_.end() && it->component == &component) {
        it->component = nullptr;
        holes_ = true;
    }
}

void DispatchList::Merge() {
    if (waiting_.empty()) return;
    Compact();
    merging_.clear();
    for (const Waiting& w : waiting_) {
        // Ids are never reused with the same generation, so a live id is still this component.
        auto* c = static_cast<Component*>(ObjectTable::Find(w.id));
        if (c && c->listingStamp_ == w.stamp) merging_.push_back(Entry{w.order, w.sequence, c});
    }
    waiting_.clear();
    std::sort(merging_.begin(), merging_.end(), Before);
    // Into a list of its own rather than in place: an in-place merge takes a buffer from the
    // heap every time.
    merged_.clear();
    std::merge(entries_.begin(), entries_.end(), merging_.begin(), merging_.end(),
               std::back_inserter(merged_), Before);
    entries_.swap(merged_);
    merging_.clear();
}

void DispatchList::Compact() {
    if (walking_ || !holes_) return;
    std::erase_if(entries_, [](const Entry& e) { return e.component == nullptr; });
    holes_ = false;
}

Lifecycle::Lifecycle()
    : physics_(kOnPhysicsStep), update_(kOnUpdate), afterUpdate_(kOnAfterUpdate) {}

void Lifecycle::Reconcile(SceneObject& object) {
    // Indices, not iterators: a callback may add components or children as we go.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Reconcile(*object.components_[i]);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        Reconcile(*object.children_[i]);
    }
}

void Lifecycle::Reconcile(Component& component) {
    SceneObject& owner = component.Owner();
    if (Participates(component) && !component.created_) {
        component.created_ = true;
        SafeCall(&component, [&] { component.OnCreate(); });
    }
    // Creation may have changed the flags: read them afresh.
    const bool activeNow = Participates(component);
    const bool shouldBeEnabled = activeNow && component.enabled_ && component.created_;
    if (shouldBeEnabled && !component.enabledInHierarchy_) {
        Enable(component);
    } else if (!shouldBeEnabled && component.enabledInHierarchy_) {
        Disable(component);
    }
    if (!activeNow && component.routineCount_ > 0) {
        owner.GetEngine().Routines().StopAll(component);
    }
}

void Lifecycle::Enable(Component& component) {
    component.enabledInHierarchy_ = true;
    SafeCall(&component, [&] { component.OnEnable(); });
    if (!component.enabledInHierarchy_) return;  // it was disabled again from inside
    if (!component.started_ && !component.callbacks_) {
        // Nothing to call first and no list to join: started at once, the level's thousands of
        // meshes and colliders then cost the first frame nothing.
        component.started_ = true;
        return;
    }
    if (!component.started_) {
        // Each disable moves the stamp on, so at most one queued entry is current.
        pendingStart_.push_back(
            PendingStart{component.Id(), component.listingStamp_, component.executionOrder_});
        physics_.MakeRoomFor(component);
        update_.MakeRoomFor(component);
        afterUpdate_.MakeRoomFor(component);
        return;
    }
    AddToLists(component);
}

void Lifecycle::AddToLists(Component& component) {
    physics_.Add(component);
    update_.Add(component);
    afterUpdate_.Add(component);
}

void Lifecycle::Disable(Component& component) {
    component.enabledInHierarchy_ = false;
    physics_.Remove(component);
    update_.Remove(component);
    afterUpdate_.Remove(component);
    // Waiting list entries and a queued first frame now name a stale stamp.
    ++component.listingStamp_;
    SafeCall(&component, [&] { component.OnDisable(); });
}

void Lifecycle::MarkDestroying(SceneObject& object) {
    object.destroying_ = true;
    for (auto& component : object.components_) component->destroying_ = true;
    for (auto& child : object.children_) MarkDestroying(*child);
}

void Lifecycle::ClearStaged(SceneObject& object) {
    object.staged_ = false;
    for (auto& child : object.children_) ClearStaged(*child);
}

void Lifecycle::Unstage(SceneObject& object) {
    ClearStaged(object);
    Reconcile(object);
}

void Lifecycle::CallOnDestroy(SceneObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& component = *object.components_[i];
        if (component.routineCount_ > 0) object.GetEngine().Routines().StopAll(component);
        if (component.created_) SafeCall(&component, [&] { component.OnDestroy(); });
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) CallOnDestroy(*object.children_[i]);
}

void Lifecycle::DestroyNow(SceneObject& object) {
    if (object.destroying_) return;
    MarkDestroying(object);
    Reconcile(object);
    CallOnDestroy(object);
    std::unique_ptr<SceneObject> owned = object.scene_->Detach(object);
    owned.reset();
}

void Lifecycle::DestroyNow(Component& component) {
    if (component.destroying_) return;
    SceneObject& owner = component.Owner();
    if (&component == owner.transform_) {
        Log::Error("the transform of a scene object cannot be destroyed on its own", &component);
        return;
    }
    component.destroying_ = true;
    Reconcile(component);
    if (component.routineCount_ > 0) owner.GetEngine().Routines().StopAll(component);
    if (component.created_) SafeCall(&component, [&] { component.OnDestroy(); });
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) list.erase(it);
}

void Lifecycle::RunPhysicsStep() {
    physics_.ForEach([](Component& c) { SafeCall(&c, [&] { c.OnPhysicsStep(); }); });
}

Component* Lifecycle::StillPending(const PendingStart& entry) {
    auto* component = static_cast<Component*>(ObjectTable::Find(entry.id));
    if (!component || component->listingStamp_ != entry.stamp) return nullptr;
    if (component->started_ || !component->enabledInHierarchy_) return nullptr;
    // Nor does one whose object is on its way out: it would act for an object that is already
    // going (a second single instance, say, that destroyed its own object at creation).
    if (component->IsDestroyPending()) return nullptr;
    for (const SceneObject* node = component->owner_; node; node = node->Parent()) {
        if (node->IsDestroyPending()) return nullptr;
    }
    return component;
}

void Lifecycle::RunStart() {
    // Swap into a second buffer so components enabled by a first-frame call wait for the next
    // frame, and neither buffer allocates once it has grown.
    starting_.swap(pendingStart_);
    pendingStart_.clear();
    // By execution order, and by enabling among equals. Nearly every class has the default order,
    // so the list is nearly always in order already; an insertion sort keeps it stable without
    // allocating.
    for (std::size_t i = 1; i < starting_.size(); ++i) {
        for (std::size_t j = i; j > 0 && starting_[j - 1].order > starting_[j].order; --j)
            std::swap(starting_[j - 1], starting_[j]);
    }
    for (std::size_t i = 0; i < starting_.size(); ++i) {
        Component* component = StillPending(starting_[i]);
        if (!component) continue;
        component->started_ = true;
        if (component->callbacks_ & kOnStart) SafeCall(component, [&] { component->OnStart(); });
        // Disabled from inside (and perhaps enabled again, which listed it already): the stamp
        // has moved on.
        if (component->listingStamp_ == starting_[i].stamp && component->enabledInHierarchy_)
            AddToLists(*component);
    }
    starting_.clear();
}

void Lifecycle::RunUpdate() {
    update_.ForEach([](Component& c) { SafeCall(&c, [&] { c.OnUpdate(); }); });
}

void Lifecycle::RunAfterUpdate() {
    afterUpdate_.ForEach([](Component& c) { SafeCall(&c, [&] { c.OnAfterUpdate(); }); });
}

}  // namespace engine
