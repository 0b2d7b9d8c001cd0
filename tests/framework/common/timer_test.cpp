/*
 * Drives a timer through runs made of hand-sized frames and checks the events it raises, the
 * seconds it counts and the components that act on its keyed times. The base fixture writes
 * progress values and event names into shared vectors, and a derived fixture adds a dispatcher
 * with its keys. A test sets the run length, launches, then ticks. Frame lengths such as 0.25 s
 * are exact in binary, which lets several tests compare counts for equality.
 */
#include "framework/common/timer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "framework/common/timer_based_dispatch.h"
#include "support/engine_fixture.h"

namespace {

using Quillfen::CommonTools::Timer::TimeKeyEventPair;
using Quillfen::CommonTools::Timer::TimeKeyPrefabPair;
using Quillfen::CommonTools::Timer::Timer;
using Quillfen::CommonTools::Timer::TimerBasedEventDispatcher;
using Quillfen::CommonTools::Timer::TimerBasedSpawner;

struct Progress {
    float normalizedTime;
    float timeLeft;
};

class TimerTest : public testing_support::EngineTest {
protected:
    // Created in a member initializer, so it exists before the constructor body attaches
    // listeners. It is also the first root object of the scene, which tests that walk the roots
    // rely on.
    Timer& timer = Create("timer").AddComponent<Timer>();
    std::vector<Progress> ticks;
    std::vector<std::string> events;

    TimerTest() {
        // Frames longer than the engine's usual cap on game time per frame.
        engine::Time::SetMaximumDeltaTime(10);
        timer.Launched.AddListener([this] { events.push_back("launched"); });
        // The values go to one vector and the name to the other, so both the numbers of a tick and
        // its place among the events can be checked.
        timer.Updated.AddListener([this](float normalized, float left) {
            ticks.push_back({normalized, left});
            events.push_back("updated");
        });
        timer.Over.AddListener([this] { events.push_back("over"); });
    }
};

TEST_F(TimerTest, ARunReportsUnclampedProgressThenEnds) {
    timer.time = 1;
    timer.Launch();
    // With a run of 1 s the ticks report 0.4, 0.8 and 1.2. The third passes the end and is
    // reported as it is, with -0.2 s left, before the run is declared over.
    for (int i = 0; i < 4; ++i) Tick(0.4f);
    ASSERT_EQ(ticks.size(), 3u) << "the fourth frame finds the run over";
    const float expected[][2] = {{0.4f, 0.6f}, {0.8f, 0.2f}, {1.2f, -0.2f}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(ticks[i].normalizedTime, expected[i][0], 1e-6f);
        EXPECT_NEAR(ticks[i].timeLeft, expected[i][1], 1e-6f);
    }
    EXPECT_EQ(events,
              (std::vector<std::string>{"launched", "updated", "updated", "updated", "over"}));
    EXPECT_FALSE(timer.IsAlive());
    // The end of a run clears the count, so the whole length is left again.
    EXPECT_EQ(timer.TimeLeft(), 1);
}

TEST_F(TimerTest, ARunOfNoTimeEndsAtItsFirstTick) {
    timer.time = 0;
    timer.Launch();
    // Even a run without length gets its progress event before the end, with 0.02 divided by 0
    // giving infinity.
    Tick(0.02f);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].normalizedTime, std::numeric_limits<float>::infinity());
    EXPECT_EQ(events.back(), "over");

    timer.Launch();
    // A frame without length still ends the run, because 0 elapsed seconds already reach a length
    // of 0.
    Tick(0);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_TRUE(std::isnan(ticks[1].normalizedTime)) << "0 seconds over 0 seconds";
    EXPECT_EQ(events.back(), "over");
}

TEST_F(TimerTest, EachClockCountsItsOwnSeconds) {
    struct Case {
        Timer::TimeScale clock;
        float elapsed;  // after a 0.1 s frame at a time scale of 0.5, with 0.02 s fixed steps
    };
    const Case cases[] = {
        {Timer::TimeScale::Scaled, 0.05f},         {Timer::TimeScale::Unscaled, 0.1f},
        {Timer::TimeScale::Fixed, 0.04f},           // two steps of game time
        {Timer::TimeScale::FixedUnscaled, 0.08f},   // two steps, 0.04 s of real time each
        {Timer::TimeScale::Smooth, 0.01f},          // a fifth of the way from 0 to 0.05
        {static_cast<Timer::TimeScale>(7), 0.05f},  // not a clock: the frame time
    };
    engine::Time::SetTimeScale(0.5f);
    for (const Case& c : cases) Create("clocked").AddComponent<Timer>().timeScale = c.clock;
    Tick(0);  // their first frame, which comes after the frame's physics steps
    // Root 0 is the fixture's own timer, so root i carries case i - 1. Launching after the empty
    // frame leaves only the next frame to be counted.
    for (std::size_t i = 1; i < scene.RootCount(); ++i)
        scene.RootAt(i).GetComponent<Timer>()->Launch();
    // At half speed this frame is 0.05 s of game time. Two fixed steps of 0.02 s fit into it and
    // the remaining 0.01 s is not counted by the fixed clocks.
    Tick(0.1f);
    std::vector<Timer*> timers;
    for (std::size_t i = 1; i < scene.RootCount(); ++i)
        timers.push_back(scene.RootAt(i).GetComponent<Timer>());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(timers[i]->ElapsedTime(), cases[i].elapsed, 1e-6f) << "case " << i;
}

TEST_F(TimerTest, PauseKeepsTheCountRelaunchDropsIt) {
    timer.time = 10;
    timer.Launch();
    Tick(1);
    timer.Pause();
    // The second that passes during the pause is not counted.
    Tick(1);
    EXPECT_EQ(timer.ElapsedTime(), 1);
    timer.Launch();
    Tick(1);
    EXPECT_EQ(timer.ElapsedTime(), 2) << "launch continues from the paused count";
    // Unlike Launch, this starts from 0. It raises the launched event too, which makes three with
    // the two launches above.
    timer.Relaunch();
    EXPECT_EQ(timer.ElapsedTime(), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "launched"), 3);

    timer.Reset();  // during a run: no event, still counting
    Tick(1);
    EXPECT_EQ(timer.ElapsedTime(), 1);
    // Stopping drops the count as well, so the full 10 s are left.
    timer.Stop();
    EXPECT_FALSE(timer.IsAlive());
    EXPECT_EQ(timer.TimeLeft(), 10);
}

TEST_F(TimerTest, AtTimeScaleZeroAScaledRunStandsStillYetTicks) {
    timer.time = 1;
    timer.Launch();
    Tick(0.25f);
    // From here the frames add no game time, yet the run goes on reporting: both later ticks
    // repeat 0.25 with 0.75 s left.
    engine::Time::SetTimeScale(0);
    Tick(0.25f);
    Tick(0.25f);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1].normalizedTime, 0.25f);
    EXPECT_EQ(ticks[2].normalizedTime, 0.25f);
    EXPECT_EQ(ticks[2].timeLeft, 0.75f);
}

// A delayed launch starts on enabling and waits `delay` seconds of game time; a manual launch
// meanwhile does not cancel it, while a stop, a disabling or the end of a run does.
TEST_F(TimerTest, ADelayedLaunchRestartsTheRunUnlessCancelledFirst) {
    struct Case {
        const char* what;
        void (*meanwhile)(Timer&);
        float runTime;
        float elapsedAtTwoSeconds;  // 1 when the delayed launch restarted the count at 1 s
        int launches;
    };
    // The run launched by hand at 0 s is restarted at 1 s and so stands at 1 at 2 s. Where the
    // delayed launch was cancelled at 0.25 s, the new run counts 2 - 0.25 = 1.75. A run of 0.5 s
    // ends before the delay is up, which leaves a count of 0 and a single launch.
    const Case cases[] = {
        {"launched by hand", [](Timer&) {}, 10, 1.0f, 2},
        {"stopped",
         [](Timer& t) {
             t.Stop();
             t.Launch();
         },
         10, 1.75f, 2},
        {"disabled",
         [](Timer& t) {
             t.SetEnabled(false);
             t.startOnEnabled = false;  // or enabling would start a delayed launch anew
             t.SetEnabled(true);
             t.Launch();
         },
         10, 1.75f, 2},
        {"run over first", [](Timer&) {}, 0.5f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        auto& delayed = Create("delayed").AddComponent<Timer>();
        // Kept disabled while it is set up, because enabling is what starts the delayed launch
        // with the values of that moment.
        delayed.SetEnabled(false);
        delayed.time = c.runTime;
        delayed.startOnEnabled = true;
        delayed.SetDelay(1);
        int launches = 0;
        delayed.Launched.AddListener([&] { ++launches; });
        delayed.SetEnabled(true);
        delayed.Launch();  // by hand, at 0 s
        Tick(0.25f);
        c.meanwhile(delayed);
        // Together with the quarter second above this reaches 2 s, a full second after the delayed
        // launch was due.
        Simulate(1.75f, 0.25f);
        EXPECT_EQ(delayed.ElapsedTime(), c.elapsedAtTwoSeconds) << c.what;
        EXPECT_EQ(launches, c.launches) << c.what;
        // The listener refers to the local launch count, so the timer has to go before that
        // variable leaves scope.
        engine::DestroyImmediate(delayed.Owner());
    }
}

class DispatcherTest : public TimerTest {
protected:
    // The initializer runs before the vector below is constructed. That works because the
    // listeners only capture this; no event may fire until construction is complete.
    TimerBasedEventDispatcher& dispatcher = AddDispatcher();
    std::vector<int> reached;

    TimerBasedEventDispatcher& AddDispatcher() {
        timer.time = 4;
        auto& object = Create("dispatcher");
        // Inactive until the timer and keys are set, since a dispatcher that comes alive without a
        // timer logs an error.
        object.SetActive(false);
        auto& added = object.AddComponent<TimerBasedEventDispatcher>();
        added.timer = timer;
        for (int key : {1, 2, 3, -1}) {
            TimeKeyEventPair pair;
            pair.timeKey = static_cast<float>(key);
            added.timeKeyEventPairs.push_back(pair);
        }
        object.SetActive(true);
        // Listener i records i + 1, which equals the key for the first three pairs. The listeners
        // go on the dispatcher's own elements, not on the local pair they were built from.
        for (std::size_t i = 0; i < added.timeKeyEventPairs.size(); ++i) {
            added.timeKeyEventPairs[i].event.AddListener(
                [this, i] { reached.push_back(static_cast<int>(i) + 1); });
        }
        return added;
    }
};

TEST_F(DispatcherTest, EachKeyActsOnceARunInOrder) {
    // The -1 key is listed last, so it would win every tick were it ever reached anew.
    dispatcher.timeKeyEventPairs.pop_back();
    timer.Launch();
    // In these 16 frames key 1 is reached at the fourth and stays the last key passed until 2 s,
    // yet it acts once.
    Simulate(4, 0.25f);
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
    timer.Relaunch();
    Simulate(4, 0.25f);
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 3, 1, 2, 3})) << "a new run: all keys again";
}

TEST_F(DispatcherTest, OneLongTickActsOnlyOnTheLastKeyItPassed) {
    dispatcher.timeKeyEventPairs.pop_back();
    timer.Launch();
    // This one step passes keys 1 and 2. Key 1 is skipped for good, not queued for the next tick.
    Tick(2.5f);
    EXPECT_EQ(reached, (std::vector<int>{2}));
}

TEST_F(DispatcherTest, AResetRunReachesTheKeysAnew) {
    dispatcher.timeKeyEventPairs.pop_back();
    timer.Launch();
    Simulate(1.5f, 0.25f);
    EXPECT_EQ(reached, (std::vector<int>{1}));
    timer.Reset();
    Tick(0.25f);
    EXPECT_EQ(reached, (std::vector<int>{1})) << "back before every key: nothing acts";
    // The count goes from 0.25 to 1.25 s, past key 1 but short of key 2.
    Simulate(1, 0.25f);
    EXPECT_EQ(reached, (std::vector<int>{1, 1})) << "key 1 acts again once reached anew";
}

TEST_F(DispatcherTest, AKeyOfMinusOneNeverActs) {
    // Every elapsed time lies beyond -1, so a plain comparison would act at once. The value
    // switches a key off instead.
    for (auto& pair : dispatcher.timeKeyEventPairs) pair.timeKey = -1;
    timer.Launch();
    Simulate(4, 0.25f);
    EXPECT_TRUE(reached.empty());
}

TEST_F(TimerTest, ADispatcherWithoutATimerFailsWithTheNullReferenceError) {
    engine::CapturedLog log;
    auto& lost = Create("lost");
    lost.AddComponent<TimerBasedEventDispatcher>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing link to a Timer"));
    log.Clear();
    // Destroying the object also disables the component, which needs the timer again. The log was
    // cleared so that this second error is told apart from the first.
    engine::DestroyImmediate(lost);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing link to a Timer")) << "disabled";
}

TEST_F(TimerTest, TheSpawnerClonesUnderItsContainerAtTheTemplatesOwnPose) {
    timer.time = 4;
    auto& container = Create("container").GetTransform();
    // The offset separates local from world placement: a clone that keeps its local (0, 1, 2)
    // lands at (10, 1, 2), while one that kept its world position would have -10 as its local x.
    container.SetPosition({10, 0, 0});
    auto& coin = Create("Coin");
    coin.GetTransform().SetPosition({0, 1, 2});
    coin.GetTransform().SetEulerAngles({0, 90, 0});
    auto& object = Create("spawner");
    object.SetActive(false);
    auto& spawner = object.AddComponent<TimerBasedSpawner>();
    spawner.timer = timer;
    spawner.container = container;
    for (float key : {1.0f, 2.0f}) spawner.timeKeyPrefabPairs.push_back({key, coin});
    object.SetActive(true);

    timer.Launch();
    Simulate(1.5f, 0.25f);
    ASSERT_EQ(container.ChildCount(), 1);
    const engine::Transform& clone = container.GetChild(0);
    EXPECT_EQ(clone.LocalPosition(), (engine::Vector3{0, 1, 2}));
    EXPECT_EQ(clone.Position(), (engine::Vector3{10, 1, 2}));
    EXPECT_EQ(clone.LocalRotation(), coin.GetTransform().LocalRotation());

    timer.Reset();
    Tick(0.25f);
    EXPECT_EQ(container.ChildCount(), 1) << "a reset reaches no key: nothing is cloned";
    // The count reaches 2.25 s and passes both keys, adding two clones to the one from before the
    // reset.
    Simulate(2, 0.25f);
    EXPECT_EQ(container.ChildCount(), 3) << "keys 1 and 2 again";
}

}  // namespace
