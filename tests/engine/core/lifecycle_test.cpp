/*
 * Drives the engine frame by frame and checks which life-cycle calls a component gets, in what
 * order and at what moment. Probe components append each call to a shared journal, and the tests
 * take its entries after every step and compare them in full. Creating, enabling and disabling
 * show up in the journal at once, while starting waits for a tick and Destroy for the end of one.
 * Frame times are chosen to make the number of fixed physics steps predictable.
 */
#include <string>
#include <vector>

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "support/alloc_counter.h"
#include "support/engine_fixture.h"

namespace {

using engine::Component;
using engine::Time;
using testing_support::EngineTest;

// Shared by every probe of a test, so the entries also show the order between different objects.
std::vector<std::string> journal;

// Records every life-cycle call it receives, tagged with its object's name.
class Probe : public Component {
public:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnUpdate() override { Note("update"); }
    void OnAfterUpdate() override { Note("after"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    // Builds entries such as p:update, the form that the expected journals are written in.
    void Note(const char* what) { journal.push_back(Name() + ":" + what); }
};

// Makes a child object with a probe during its first frame update.
class Spawner : public Component {
public:
    void OnUpdate() override {
        // Without this guard every frame would add another object and the journal would never
        // settle.
        if (spawned) return;
        spawned = true;
        Owner().GetScene().CreateObject("late").AddComponent<Probe>();
    }
    bool spawned = false;
};

// Turns itself off and on again inside its first-frame call.
class Flicker : public Component {
public:
    void OnStart() override {
        // Both calls take place while the engine is still inside this component's OnStart, which
        // is when it would be easy to list it for updates twice.
        SetEnabled(false);
        SetEnabled(true);
    }
    void OnUpdate() override { journal.push_back("flicker:update"); }
};

class Thrower : public Component {
public:
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

// Counts its steps and frames, and nothing else.
class Stepper : public Component {
public:
    // Counters are used in place of the journal because growing a vector of strings would allocate
    // and spoil the count.
    void OnStart() override { ++starts; }
    void OnPhysicsStep() override { ++steps; }
    void OnUpdate() override { ++updates; }
    void OnAfterUpdate() override { ++afters; }
    int starts = 0, steps = 0, updates = 0, afters = 0;
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override { journal.clear(); }
    // Hands over the entries and leaves the journal empty, so each check sees just the calls made
    // since the last one.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

using Journal = std::vector<std::string>;

TEST_F(LifecycleTest, FrameOrderAcrossFrameTimes) {
    auto& probe = Create("p").AddComponent<Probe>();
    EXPECT_EQ(Take(), (Journal{"p:create", "p:enable"}));

    // The first frame's physics steps come before the first-frame call, so it gets none.
    Tick(0.04f);
    EXPECT_EQ(Take(), (Journal{"p:start", "p:update", "p:after"}));
    // Two fixed steps fit in 0.04 s, none in 0.01 s, one once 0.02 s has built up.
    Tick(0.04f);
    EXPECT_EQ(Take(), (Journal{"p:physics", "p:physics", "p:update", "p:after"}));
    // 0.01 s is carried over to the next frame, where 0.01 + 0.01 makes the one step of 0.02 s.
    Tick(0.01f);
    EXPECT_EQ(Take(), (Journal{"p:update", "p:after"}));
    Tick(0.01f);
    EXPECT_EQ(Take(), (Journal{"p:physics", "p:update", "p:after"}));

    // No tick is needed: OnDisable runs inside SetActive.
    probe.Owner().SetActive(false);
    EXPECT_EQ(Take(), (Journal{"p:disable"}));
    probe.Owner().SetActive(true);
    Tick(0.02f);
    // Switching back on brings a new enable but no second create or start; those come once in a
    // component's life.
    EXPECT_EQ(Take(), (Journal{"p:enable", "p:physics", "p:update", "p:after"}));

    engine::Destroy(probe.Owner());
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    // A frame of zero length takes no physics step, yet the doomed object still gets its update
    // before it is disabled and destroyed.
    Tick(0.0f);
    EXPECT_EQ(Take(), (Journal{"p:update", "p:after", "p:disable", "p:destroy"}));
}

TEST_F(LifecycleTest, TimeScaleScalesFixedStepsAndFrameTime) {
    Create("p").AddComponent<Probe>();
    Tick(0.02f);
    Take();

    Time::SetTimeScale(0.5f);
    // Scaled by half, 0.04 s becomes 0.02 s, which is one fixed step. That step lasts 0.02 / 0.5 =
    // 0.04 s of unscaled time.
    Tick(0.04f);
    EXPECT_EQ(Take(), (Journal{"p:physics", "p:update", "p:after"}));
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.04f);
    EXPECT_FLOAT_EQ(Time::FixedUnscaledDeltaTime(), 0.04f);

    Time::SetTimeScale(0.0f);
    const float before = Time::GameTime();
    Tick(1.0f);
    EXPECT_EQ(Take(), (Journal{"p:update", "p:after"})) << "a paused game takes no physics steps";
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::GameTime(), before);
    // The three frames add up to 0.02 + 0.04 + 1 = 1.06 s. With the last one cut to the 1/3 s cap
    // they would come to about 0.39.
    EXPECT_GT(Time::UnscaledTime(), 1.0f);
}

TEST_F(LifecycleTest, LongFramesAreCappedAtTheMaximumFrameTime) {
    Create("p").AddComponent<Probe>();
    Tick(0.02f);
    Take();
    // Cut to 1/3 s, the frame holds 16.67 steps, so 16 are taken; the full 5 s would hold 250.
    Tick(5.0f);
    const Journal frame = Take();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "p:physics"), 16);  // 1/3 s of 0.02 s steps
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 3.0f);
}

TEST_F(LifecycleTest, ComponentCreatedDuringAFrameStartsOnTheNext) {
    Create("spawner").AddComponent<Spawner>();
    Tick(0.02f);
    // Creation and enabling happen inside AddComponent, in the middle of the spawner's update, but
    // the new probe gets no start or update in that frame.
    EXPECT_EQ(Take(), (Journal{"late:create", "late:enable"}));
    Tick(0.02f);
    EXPECT_EQ(Take(), (Journal{"late:start", "late:update", "late:after"}));
    Tick(0.02f);
    EXPECT_EQ(Take(), (Journal{"late:physics", "late:update", "late:after"}));
}

// A level's components are queued for their first frame as it loads; their lists made room
// for them then, so the first frame starts them and runs them without going to the heap.
TEST_F(LifecycleTest, ComponentsLoadedBeforeTheFirstFrameJoinTheirListsWithoutAllocating) {
    Tick();  // the engine's own first frame
    std::vector<Stepper*> steppers;
    for (int i = 0; i < 300; ++i) steppers.push_back(&Create("stepper").AddComponent<Stepper>());
    // Read after all the objects are made, so the difference covers the two ticks alone.
    const long long before = AllocationCount();
    Tick();
    Tick();  // and a physics step
    EXPECT_EQ(AllocationCount() - before, 0);
    for (const Stepper* stepper : steppers) {
        // At least one, since the number of steps depends on the default frame time; starts and
        // updates go by frames and are exact.
        EXPECT_GE(stepper->steps, 1);
        EXPECT_EQ(stepper->starts, 1);
        EXPECT_EQ(stepper->updates, 2);
        EXPECT_EQ(stepper->afters, 2);
    }
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated) {
    auto& parent = Create("parent");
    // With the parent inactive, AddComponent on the child does not even call OnCreate.
    parent.SetActive(false);
    auto& child = scene.CreateObject("child", &parent.GetTransform());
    child.AddComponent<Probe>();
    Tick();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child's own flag stays on; it is the parent that keeps it inactive.
    EXPECT_TRUE(child.ActiveSelf());

    parent.SetActive(true);
    EXPECT_EQ(Take(), (Journal{"child:create", "child:enable"}));
    Tick();
    EXPECT_EQ(Take(), (Journal{"child:start", "child:update", "child:after"}));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledOrStarted) {
    auto& object = Create("p");
    // The object is switched off first so that the probe can be disabled before its creation
    // calls. On an active object AddComponent would enable it at once.
    object.SetActive(false);
    auto& probe = object.AddComponent<Probe>();
    probe.SetEnabled(false);
    object.SetActive(true);
    Tick();
    EXPECT_EQ(Take(), (Journal{"p:create"}));

    probe.SetEnabled(true);
    Tick();
    // The start that was held back comes in the first frame after enabling.
    EXPECT_EQ(Take(), (Journal{"p:enable", "p:start", "p:update", "p:after"}));
    probe.SetEnabled(false);
    Tick();
    EXPECT_EQ(Take(), (Journal{"p:disable"}));
}

TEST_F(LifecycleTest, ToggledInsideItsFirstFrameCallIsUpdatedOncePerFrame) {
    Create("flicker").AddComponent<Flicker>();
    Tick();
    // Had the toggle listed the component twice, there would be two entries for one frame.
    EXPECT_EQ(Take(), (Journal{"flicker:update"}));
    Tick();
    EXPECT_EQ(Take(), (Journal{"flicker:update"}));
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedWithItsContextAndTheFrameGoesOn) {
    engine::CapturedLog log;
    Create("thrower").AddComponent<Thrower>();
    // Created after the thrower, so its update comes later in the same frame and shows that the
    // frame went on.
    Create("p").AddComponent<Probe>();
    Tick();
    Tick();
    // One error for each of the two ticks: throwing does not switch the component off.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_EQ(log.Entries()[0].text, "boom");
    EXPECT_EQ(log.Entries()[0].contextName, "thrower");
    EXPECT_EQ(log.Entries()[0].contextType, "Thrower");
    const Journal frames = Take();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "p:update"), 2);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    auto& object = Create("p");
    auto& probe = object.AddComponent<Probe>();
    engine::Ref<Probe> link = probe;
    Tick();
    Take();
    // Destroys the component, not its owner, and waits for the end of the frame just as for an
    // object.
    engine::Destroy(probe);
    EXPECT_TRUE(link) << "still there until the end of the frame";
    Tick();
    EXPECT_EQ(Take(), (Journal{"p:physics", "p:update", "p:after", "p:disable", "p:destroy"}));
    EXPECT_FALSE(link);
    EXPECT_EQ(object.ComponentCount(), 1u);  // the transform stays
}

TEST_F(LifecycleTest, UnloadingDisablesThenDestroysEverything) {
    auto& parent = Create("parent");
    parent.AddComponent<Probe>();
    scene.CreateObject("child", &parent.GetTransform()).AddComponent<Probe>();
    Tick();
    Take();
    engine.Scenes().UnloadNow(scene);
    // Every object is disabled before the first is destroyed, so an OnDisable can still reach its
    // neighbours. Within each round the parent comes before the child.
    EXPECT_EQ(Take(),
              (Journal{"parent:disable", "child:disable", "parent:destroy", "child:destroy"}));
    EXPECT_EQ(engine.Scenes().SceneCount(), 0);
}

}  // namespace
