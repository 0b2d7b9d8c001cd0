#include "engine/core/routine.h"

#include <algorithm>
#include <array>
#include <new>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/reserve.h"
#include "engine/core/safe_call.h"

namespace engine {
namespace {
// Frame times are summed in double; a deadline this close counts as reached.
constexpr double kTimeTolerance = 1e-6;

// Routine frames freed on a thread, kept by size (in steps of kGrain bytes, up to kClasses
// steps; larger frames go straight to the heap) for the next routines of that size. The blocks
// are plain heap blocks: one freed on another thread than it was made on simply joins that
// thread's lists.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 16;

struct FramePool {
    std::array<void*, kClasses> free{};
    ~FramePool() {
        closed = true;
        for (void*& list : free) {
            while (list) {
                void* next = *static_cast<void**>(list);
                ::operator delete(list);
                list = next;
            }
        }
    }
    static thread_local bool closed;
};
thread_local bool FramePool::closed = false;
thread_local FramePool gFrames;

std::size_t SizeClass(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t kind = SizeClass(size);
    if (kind >= kClasses || FramePool::closed) return ::operator new(size);
    if (void* frame = gFrames.free[kind]) {
        gFrames.free[kind] = *static_cast<void**>(frame);
        return frame;
    }
    return ::operator new((kind + 1) * kGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t kind = SizeClass(size);
    // Past the pool's end (a routine outliving its thread's pool) the block goes back at once.
    if (kind >= kClasses || FramePool::closed) {
        ::operator delete(frame);
        return;
    }
    *static_cast<void**>(frame) = gFrames.free[kind];
    gFrames.free[kind] = frame;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& entry : entries_) {
        if (entry.handle) entry.handle.destroy();
    }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    entries_.push_back(Entry{nextId_++, &owner, handle});
    ++owner.routineCount_;
    const std::uint64_t id = entries_.back().id;
    Resume(entries_.size() - 1);
    // It may have finished, or stopped itself, before its first wait.
    const bool alive = std::any_of(entries_.begin(), entries_.end(),
                                   [&](const Entry& e) { return e.id == id && e.handle; });
    Compact();
    return alive ? RoutineHandle{id} : RoutineHandle{};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (Entry& entry : entries_) {
        if (entry.id == handle.id && entry.handle) {
            if (entry.running) {
                entry.stopped = true;  // it finishes when it next suspends
            } else {
                Finish(entry);
            }
            return;
        }
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (Entry& entry : entries_) {
        if (entry.owner != &owner || !entry.handle) continue;
        if (entry.running) {
            entry.stopped = true;
        } else {
            Finish(entry);
        }
    }
    Compact();
}

void RoutineScheduler::SetNow(std::int64_t frame, double scaledTime, double unscaledTime) {
    frame_ = frame;
    scaledTime_ = scaledTime;
    unscaledTime_ = unscaledTime;
}

void RoutineScheduler::ResumeFramePass() {
    DropReserved();
    ++passDepth_;
    // Routines started during the pass have run already; they wait for a later pass.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = entries_[i];
        if (entry.handle && !entry.running &&
            entry.handle.promise().wait.kind != WaitCondition::Kind::PhysicsStep && Ready(entry)) {
            Resume(i);
        }
    }
    --passDepth_;
    Compact();
}

void RoutineScheduler::ResumePhysicsPass() {
    ++physicsPass_;
    ++passDepth_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = entries_[i];
        if (entry.handle && !entry.running &&
            entry.handle.promise().wait.kind == WaitCondition::Kind::PhysicsStep &&
            entry.sincePhysicsPass < physicsPass_) {
            Resume(i);
        }
    }
    --passDepth_;
    Compact();
}

void RoutineScheduler::Reserve(Routine unstarted) {
    held_.push_back(std::move(unstarted));
    // Room for every routine held to wait beside those waiting now.
    ReserveRoomFor(entries_, entries_.size() + held_.size());
}

void RoutineScheduler::DropReserved() {
    held_.clear();  // their frames go to the pool, all at once
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.handle; }));
}

bool RoutineScheduler::Ready(const Entry& entry) const {
    if (frame_ <= entry.sinceFrame) return false;
    const WaitCondition& wait = entry.handle.promise().wait;
    switch (wait.kind) {
        case WaitCondition::Kind::NextFrame:
            return true;
        case WaitCondition::Kind::ScaledSeconds:
            return scaledTime_ + kTimeTolerance >= entry.deadline;
        case WaitCondition::Kind::RealtimeSeconds:
            return unscaledTime_ + kTimeTolerance >= entry.deadline;
        case WaitCondition::Kind::Until:
            return !wait.predicate || wait.predicate();
        case WaitCondition::Kind::PhysicsStep:
            return false;
    }
    return false;
}

void RoutineScheduler::Resume(std::size_t index) {
    Routine::Handle handle = entries_[index].handle;
    entries_[index].running = true;
    ++passDepth_;  // nothing may be compacted away under this index while it runs
    handle.resume();
    --passDepth_;
    // The vector may have grown while the routine ran: look the entry up again.
    Entry& entry = entries_[index];
    entry.running = false;
    if (handle.done() || entry.stopped) {
        Finish(entry);
        return;
    }
    Arm(entry);
}

void RoutineScheduler::Arm(Entry& entry) {
    const WaitCondition& wait = entry.handle.promise().wait;
    entry.sinceFrame = frame_;
    entry.sincePhysicsPass = physicsPass_;
    if (wait.kind == WaitCondition::Kind::ScaledSeconds)
        entry.deadline = scaledTime_ + wait.seconds;
    if (wait.kind == WaitCondition::Kind::RealtimeSeconds) {
        entry.deadline = unscaledTime_ + wait.seconds;
    }
}

void RoutineScheduler::Finish(Entry& entry) {
    Routine::Handle handle = std::exchange(entry.handle, {});
    Component* owner = entry.owner;
    entry.owner = nullptr;
    hasDead_ = true;
    if (!handle) return;
    std::exception_ptr error = handle.promise().error;
    handle.destroy();
    if (owner) owner->routineCount_--;
    if (error) SafeCall(owner, [&] { std::rethrow_exception(error); });
}

void RoutineScheduler::Compact() {
    if (passDepth_ > 0 || !hasDead_) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
    hasDead_ = false;
}

}  // namespace engine
