#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Component;

// What a suspended routine waits for. The scheduler turns durations into deadlines when the
// routine suspends, so the awaitables need no clock of their own.
struct WaitCondition {
    enum class Kind { NextFrame, PhysicsStep, ScaledSeconds, RealtimeSeconds, Until };
    Kind kind = Kind::NextFrame;
    double seconds = 0;
    std::function<bool()> predicate;
};

// The return type of a waiting routine: a coroutine that co_awaits the waits below.
// A routine does nothing until it is handed to Component::StartRoutine.
class Routine {
public:
    struct promise_type {
        WaitCondition wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // Frames come from a small per-thread pool, so that a game starting routines again and
        // again (a lock after every dash) allocates nothing once it has run a while.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    WaitCondition condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) { handle.promise().wait = std::move(condition); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes on the next frame, after that frame's updates.
inline detail::WaitAwaiter NextFrame() {
    return {{WaitCondition::Kind::NextFrame, 0, {}}};
}
// Resumes in the next physics step, after the components' physics steps.
inline detail::WaitAwaiter WaitForPhysicsStep() {
    return {{WaitCondition::Kind::PhysicsStep, 0, {}}};
}
// Waits in game time, which the time scale slows or stops.
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    return {{WaitCondition::Kind::ScaledSeconds, seconds, {}}};
}
// Waits in real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {{WaitCondition::Kind::RealtimeSeconds, seconds, {}}};
}
// Checked once a frame, after the updates, from the next frame on.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {{WaitCondition::Kind::Until, 0, std::move(predicate)}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
    return WaitUntil([p = std::move(predicate)] { return !p(); });
}

struct RoutineHandle {
    std::uint64_t id = 0;
    bool IsNone() const { return id == 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// Owns every running routine of an engine and resumes each when its wait is over.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait; returns none when it finished already.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);

    // The engine's clock as of this frame: deadlines are measured from it.
    void SetNow(std::int64_t frame, double scaledTime, double unscaledTime);
    // The frame pass: resumes routines whose frame, time or condition wait is over.
    void ResumeFramePass();
    // The physics-step pass: resumes routines that wait for a physics step.
    void ResumePhysicsPass();

    std::size_t Count() const;

    // Room made now (while a level loads) for a routine like this one to wait later, beside
    // the others reserved: the list of waiting routines grows for it, and the routine is held
    // unstarted (it never runs) and dropped with the rest at the next frame pass, so that their
    // frames wait in the pool together. Starting such routines in the middle of a race then
    // allocates nothing.
    void Reserve(Routine unstarted);

private:
    struct Entry {
        std::uint64_t id = 0;
        Component* owner = nullptr;
        Routine::Handle handle;
        std::int64_t sinceFrame = 0;
        std::uint64_t sincePhysicsPass = 0;
        double deadline = 0;
        bool running = false;
        bool stopped = false;
    };

    void DropReserved();
    bool Ready(const Entry& entry) const;
    void Resume(std::size_t index);
    void Arm(Entry& entry);
    void Finish(Entry& entry);
    void Compact();

    std::vector<Entry> entries_;
    std::vector<Routine> held_;  // reserved, until the next frame pass
    std::uint64_t nextId_ = 1;
    std::uint64_t physicsPass_ = 0;
    std::int64_t frame_ = 0;
    double scaledTime_ = 0;
    double unscaledTime_ = 0;
    int passDepth_ = 0;
    bool hasDead_ = false;
};

}  // namespace engine
