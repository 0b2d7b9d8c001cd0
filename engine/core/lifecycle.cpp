#include "engine/core/lifecycle.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

// Runs one life-cycle call, turning an exception into an error line with the component as
// context so that the frame goes on.
template <class Fn>
void CallSafely(Component& component, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        Log::Exception(error, &component);
    } catch (...) {
        Log::Error("unknown exception", &component);
    }
}

}  // namespace

bool Lifecycle::Participates(const Component& component) {
    const SceneObject& owner = component.Owner();
    return !component.destroying_ && !owner.staged_ && owner.ActiveInHierarchy();
}

bool DispatchList::Before(const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
}

void DispatchList::Add(Component& component) {
    if (!(component.callbacks_ & callback_)) return;
    pending_.push_back(Entry{component.executionOrder_, component.sequence_, &component});
}

void DispatchList::Remove(Component& component) {
    if (!(component.callbacks_ & callback_)) return;
    auto inPending = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const Entry& e) { return e.component == &component; });
    if (inPending != pending_.end()) {
        pending_.erase(inPending);
        return;
    }
    const Entry key{component.executionOrder_, component.sequence_, &component};
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, Before);
    if (it != entries_.end() && it->component == &component) {
        it->component = nullptr;
        holes_ = true;
        Compact();
    }
}

std::size_t DispatchList::Size() const {
    return pending_.size() + static_cast<std::size_t>(std::count_if(
                                 entries_.begin(), entries_.end(),
                                 [](const Entry& e) { return e.component != nullptr; }));
}

void DispatchList::Merge() {
    if (pending_.empty()) return;
    Compact();
    std::sort(pending_.begin(), pending_.end(), Before);
    const auto middle = static_cast<std::ptrdiff_t>(entries_.size());
    entries_.insert(entries_.end(), pending_.begin(), pending_.end());
    std::inplace_merge(entries_.begin(), entries_.begin() + middle, entries_.end(), Before);
    pending_.clear();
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
        CallSafely(component, [&] { component.OnCreate(); });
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
    CallSafely(component, [&] { component.OnEnable(); });
    if (!component.enabledInHierarchy_) return;  // it was disabled again from inside
    if (!component.started_) {
        if (std::find(pendingStart_.begin(), pendingStart_.end(), &component) ==
            pendingStart_.end()) {
            pendingStart_.push_back(&component);
        }
        return;
    }
    physics_.Add(component);
    update_.Add(component);
    afterUpdate_.Add(component);
}

void Lifecycle::Disable(Component& component) {
    component.enabledInHierarchy_ = false;
    physics_.Remove(component);
    update_.Remove(component);
    afterUpdate_.Remove(component);
    std::replace(pendingStart_.begin(), pendingStart_.end(), &component,
                 static_cast<Component*>(nullptr));
    std::replace(starting_.begin(), starting_.end(), &component, static_cast<Component*>(nullptr));
    CallSafely(component, [&] { component.OnDisable(); });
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
        if (component.created_) CallSafely(component, [&] { component.OnDestroy(); });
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
    if (component.created_) CallSafely(component, [&] { component.OnDestroy(); });
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) list.erase(it);
}

void Lifecycle::RunPhysicsStep() {
    physics_.ForEach([](Component& c) { CallSafely(c, [&] { c.OnPhysicsStep(); }); });
}

void Lifecycle::RunStart() {
    // Swap into a second buffer so components enabled by a first-frame call wait for the next
    // frame, and neither buffer allocates once it has grown.
    starting_.swap(pendingStart_);
    pendingStart_.clear();
    for (std::size_t i = 0; i < starting_.size(); ++i) {
        Component* component = starting_[i];
        if (!component || component->started_ || !component->enabledInHierarchy_) continue;
        component->started_ = true;
        CallSafely(*component, [&] { component->OnStart(); });
        if (!component->enabledInHierarchy_) continue;
        physics_.Add(*component);
        update_.Add(*component);
        afterUpdate_.Add(*component);
    }
    starting_.clear();
}

void Lifecycle::RunUpdate() {
    update_.ForEach([](Component& c) { CallSafely(c, [&] { c.OnUpdate(); }); });
}

void Lifecycle::RunAfterUpdate() {
    afterUpdate_.ForEach([](Component& c) { CallSafely(c, [&] { c.OnAfterUpdate(); }); });
}

std::size_t Lifecycle::PendingStartCount() const {
    return static_cast<std::size_t>(
        std::count_if(pendingStart_.begin(), pendingStart_.end(), [](Component* c) { return c; }));
}

}  // namespace engine
