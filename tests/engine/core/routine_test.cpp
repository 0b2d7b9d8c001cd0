/*
 * Runs coroutines on a component and follows them through the text marks they leave. A routine
 * starts at once, hands control back at its first co_await and is resumed by later engine ticks,
 * depending on what it waits for: game time, real time, a frame, a physics step or a condition.
 * The tests drive the clock by hand, then compare the marks and the engine's count of live
 * routines. The last two tests count allocations as well.
 */
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "support/alloc_counter.h"
#include "support/engine_fixture.h"

namespace {

using engine::Routine;
using engine::Time;

// Each routine appends to marks after its wait, so the list shows both whether it resumed and in
// what order.
class Host : public engine::Component {
public:
    std::vector<std::string> marks;

    Routine Scaled(float seconds) {
        marks.push_back("begin");
        co_await engine::WaitForSeconds(seconds);
        marks.push_back("scaled");
    }
    Routine Realtime(float seconds) {
        co_await engine::WaitForSecondsRealtime(seconds);
        marks.push_back("realtime");
    }
    Routine Frames(int count) {
        for (int i = 0; i < count; ++i) {
            co_await engine::NextFrame();
            marks.push_back("frame " + std::to_string(Time::FrameCount()));
        }
    }
    Routine PhysicsSteps(int count) {
        for (int i = 0; i < count; ++i) {
            co_await engine::WaitForPhysicsStep();
            marks.push_back(Time::InFixedStep() ? "step" : "not in a step");
        }
    }
    // The flag is held by reference across the wait, so the caller's bool must outlive the
    // routine.
    Routine Until(const bool& flag) {
        co_await engine::WaitUntil([&flag] { return flag; });
        marks.push_back("until");
    }
    Routine Throws() {
        co_await engine::NextFrame();
        throw std::runtime_error("routine failed");
    }
};

class RoutineTest : public testing_support::EngineTest {
protected:
    Host& host = Create("host").AddComponent<Host>();
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    host.StartRoutine(host.Scaled(0.1f));
    EXPECT_EQ(host.marks, std::vector<std::string>{"begin"});
}

TEST_F(RoutineTest, ScaledWaitStopsWithTheClockWhileRealtimeGoesOn) {
    host.StartRoutine(host.Scaled(0.1f));
    host.StartRoutine(host.Realtime(0.1f));
    Time::SetTimeScale(0.0f);
    Simulate(0.2f);
    EXPECT_EQ(host.marks, (std::vector<std::string>{"begin", "realtime"}));
    Time::SetTimeScale(1.0f);
    // The paused 0.2 s added nothing to the scaled wait, which therefore still needs its whole 0.1
    // s: 0.06 here and 0.04 below.
    Simulate(0.06f);
    EXPECT_EQ(host.marks.size(), 2u) << "0.06 s of game time is not yet 0.1 s";
    Simulate(0.04f);
    EXPECT_EQ(host.marks.back(), "scaled");
}

TEST_F(RoutineTest, SecondsWaitCountsHalvedGameTime) {
    host.StartRoutine(host.Scaled(0.1f));
    Time::SetTimeScale(0.5f);
    // At half speed 0.18 s counts as 0.09 s, just short of the wait; the next 0.02 s adds the
    // missing 0.01.
    Simulate(0.18f);
    EXPECT_EQ(host.marks.size(), 1u);
    Simulate(0.02f);
    EXPECT_EQ(host.marks.back(), "scaled");
}

TEST_F(RoutineTest, NextFrameAndPhysicsStepWaits) {
    host.StartRoutine(host.Frames(2));
    Tick();
    Tick();
    EXPECT_EQ(host.marks, (std::vector<std::string>{"frame 1", "frame 2"}));

    host.marks.clear();
    host.StartRoutine(host.PhysicsSteps(3));
    Tick(0.04f);  // two steps in this frame
    EXPECT_EQ(host.marks, (std::vector<std::string>{"step", "step"}));
    // A step takes 0.02 s, so this frame is too short for one. Its time is carried over, and the
    // next 0.01 s completes the third step.
    Tick(0.01f);
    EXPECT_EQ(host.marks.size(), 2u);
    Tick(0.01f);
    EXPECT_EQ(host.marks.size(), 3u);
}

TEST_F(RoutineTest, WaitUntilIsCheckedEachFrame) {
    bool ready = false;
    // The routine reads this local through a reference, so the assignment below is what ends its
    // wait.
    host.StartRoutine(host.Until(ready));
    Tick();
    EXPECT_TRUE(host.marks.empty());
    ready = true;
    Tick();
    EXPECT_EQ(host.marks, std::vector<std::string>{"until"});
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingTheComponentDoesNot) {
    host.StartRoutine(host.Frames(5));
    host.SetEnabled(false);
    Tick();
    EXPECT_EQ(host.marks.size(), 1u) << "a disabled component's routines go on";
    host.SetEnabled(true);
    host.Owner().SetActive(false);
    // Deactivating the object drops its routines at once, without waiting for a tick.
    EXPECT_EQ(engine.Routines().Count(), 0u);
    host.Owner().SetActive(true);
    Simulate(0.1f);
    EXPECT_EQ(host.marks.size(), 1u) << "reactivation does not resume them";
}

TEST_F(RoutineTest, DestroyingTheComponentStopsItsRoutines) {
    host.StartRoutine(host.Frames(5));
    host.StartRoutine(host.Scaled(1.0f));
    engine::Destroy(host);
    Tick();
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, StoppingOneRoutineLeavesTheOthers) {
    const auto frames = host.StartRoutine(host.Frames(5));
    host.StartRoutine(host.Realtime(0.05f));
    // The handle from StartRoutine picks out the one to stop; the realtime wait on the same
    // component must still finish.
    host.StopRoutine(frames);
    Simulate(0.06f);
    EXPECT_EQ(host.marks, std::vector<std::string>{"realtime"});
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAgainstItsComponent) {
    engine::CapturedLog log;
    host.StartRoutine(host.Throws());
    Tick();
    ASSERT_TRUE(log.Contains(engine::LogLevel::Error, "routine failed"));
    // The entry carries the name of the object that owns the component, so a failure can be traced
    // to its place in the scene.
    EXPECT_EQ(log.Entries().back().contextName, "host");
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
    engine::CapturedLog log;
    host.Owner().SetActive(false);
    // The refused start gives back an empty handle and logs one error rather than throwing.
    EXPECT_TRUE(host.StartRoutine(host.Frames(1)).IsNone());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

}  // namespace

namespace {

// A lock of its own, as a runner starts one after every dash.
class Locker : public engine::Component {
public:
    bool locked = false;
    Routine Lock(float seconds) {
        locked = true;
        co_await engine::WaitForSeconds(seconds);
        locked = false;
    }
};

TEST_F(RoutineTest, RoutinesStartedAgainAndAgainAllocateNothingOnceWarm) {
    Locker& locker = Create("locker").AddComponent<Locker>();
    const auto lockAndWait = [&] {
        locker.StartRoutine(locker.Lock(0.05f));
        host.StartRoutine(host.Realtime(0.01f));
        Simulate(0.1f);
    };
    // The first rounds may allocate while storage is built up; the measured rounds must then
    // manage with what is there.
    for (int i = 0; i < 3; ++i) lockAndWait();
    // The marks grow by one in each round, and without this room the vector's own growth would be
    // counted as an allocation by the routines.
    host.marks.reserve(host.marks.size() + 16);
    const long long before = AllocationCount();
    for (int i = 0; i < 5; ++i) lockAndWait();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_FALSE(locker.locked);
}

TEST_F(RoutineTest, ReservedRoutinesNeverRunAndLeaveRoomForAsManyAtOnce) {
    constexpr int kLockers = 4;
    std::vector<Locker*> lockers;
    for (int i = 0; i < kLockers; ++i)
        lockers.push_back(&Create("locker").AddComponent<Locker>());
    // Calling Lock only creates the coroutine; its body waits to be started, so locked would turn
    // true only if the reserved routine were run.
    for (Locker* locker : lockers) engine.Routines().Reserve(locker->Lock(1));
    Simulate(0.1f);  // a frame pass drops them
    for (Locker* locker : lockers) EXPECT_FALSE(locker->locked) << "a reserved routine ran";
    EXPECT_EQ(engine.Routines().Count(), 0u);
    // All of them waiting at once, for the first time: their frames and entries are there.
    const long long before = AllocationCount();
    // Four routines are alive together here, so storage for a single one, reused in turn, would
    // not be enough.
    for (Locker* locker : lockers) locker->StartRoutine(locker->Lock(0.05f));
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(engine.Routines().Count(), static_cast<std::size_t>(kLockers));
    Simulate(0.1f);
    for (Locker* locker : lockers) EXPECT_FALSE(locker->locked);
}

}  // namespace
