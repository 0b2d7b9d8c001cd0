#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class SceneObject;

// The components that receive one per-step call, kept sorted by execution order and then by
// creation. Changes made while it is being walked take effect after the walk: removals leave a
// hole that is skipped, additions wait in a side list. Every change costs amortised constant or
// logarithmic time: holes are swept out at the next walk, and a waiting addition that is taken
// back is dropped when the side list is merged (its component's listing stamp has moved on).
class DispatchList {
public:
    explicit DispatchList(std::uint32_t callback) : callback_(callback) {}

    void Add(Component& component);
    void Remove(Component& component);
    // Room, made as a component is queued for its first frame (while a level loads), for it to
    // join the list then without the first frame going to the heap.
    void MakeRoomFor(const Component& component);

    template <class Fn>
    void ForEach(Fn&& fn) {
        Merge();
        walking_ = true;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (Component* c = entries_[i].component) fn(*c);
        }
        walking_ = false;
        Compact();
    }

private:
    struct Entry {
        int order;
        std::uint64_t sequence;
        Component* component;
    };
    struct Waiting {
        int order;
        std::uint64_t sequence;
        ObjectId id;
        std::uint32_t stamp;
    };
    static bool Before(const Entry& a, const Entry& b);
    void Merge();
    void Compact();

    std::uint32_t callback_;
    std::vector<Entry> entries_;
    std::vector<Waiting> waiting_;
    std::vector<Entry> merging_;
    std::vector<Entry> merged_;  // the merge's result, swapped with entries_
    std::size_t incoming_ = 0;   // queued components room was made for, not yet added
    bool walking_ = false;
    bool holes_ = false;
};

// Brings components through creation, enabling, first frame, the per-step calls, disabling and
// destruction, and runs each phase of the frame over them.
class Lifecycle {
public:
    Lifecycle();

    // While editing, only components whose class runs in edit mode are created and enabled;
    // the others stay as they were read, with no call at all.
    void SetEditing(bool editing) { editing_ = editing; }

    // Brings the object's subtree (or one component) in line with its active and enabled flags:
    // creation, then enabling, or disabling, as the flags now call for.
    void Reconcile(SceneObject& object);
    void Reconcile(Component& component);

    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);

    void RunPhysicsStep();
    void RunStart();
    void RunUpdate();
    void RunAfterUpdate();

    // Staged objects (a loader's or a clone's, while their fields are filled) do not take part in
    // the life cycle. Unstage clears the mark on the subtree and reconciles it.
    void Unstage(SceneObject& object);

private:
    struct PendingStart {
        ObjectId id;
        std::uint32_t stamp;
        int order;  // the class's execution order: first-frame calls follow it too
    };

    // Whether the component's object takes part in the life cycle now.
    bool Participates(const Component& component) const;
    // The pending entry still stands for the component it names: neither destroyed (nor about
    // to be) nor disabled (and perhaps enabled again) since it was queued.
    static Component* StillPending(const PendingStart& entry);
    void Enable(Component& component);
    void Disable(Component& component);
    void AddToLists(Component& component);
    void MarkDestroying(SceneObject& object);
    void ClearStaged(SceneObject& object);
    void CallOnDestroy(SceneObject& object);

    DispatchList physics_;
    DispatchList update_;
    DispatchList afterUpdate_;
    std::vector<PendingStart> pendingStart_;
    std::vector<PendingStart> starting_;
    bool editing_ = false;
};

}  // namespace engine
