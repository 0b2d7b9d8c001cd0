/*
 * Checks the order in which the engine runs modules, components, step events and scene-load
 * handlers, and how several engines live side by side. Probe modules and components write a short
 * text into one shared journal as they are called; a test ticks the engine, takes the journal and
 * compares it with the full expected sequence. Several tests add a module while the engine is
 * walking its modules or stepping physics, which must neither disturb the running frame nor hide
 * the new module from lookups. The last tests use engines of their own and follow which one is
 * current.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_handler.h"
#include "support/engine_fixture.h"

namespace {

using engine::Component;
using engine::EngineCore;
using engine::FramePhase;
using engine::PhaseSlot;
using Journal = std::vector<std::string>;

// Shared by modules and components alike, so that their calls land in one sequence and their
// relative order can be compared. It outlives each test, which is why the fixture clears it first.
Journal journal;

// A module that notes each phase it runs in, and in its fixed step queues step events.
class ProbeModule : public engine::EngineModule, public engine::StepEventSource {
public:
    ProbeModule(std::string name, std::vector<PhaseSlot> phases)
        : name_(std::move(name)), phases_(std::move(phases)) {}

    std::vector<PhaseSlot> Phases() const override { return phases_; }
    // Only asks for the events here; the engine calls DispatchStepEvents later, after every module
    // has run its fixed step. The request holds for one step, so it is made again in each.
    void Run(FramePhase phase, EngineCore& engine) override {
        journal.push_back(name_ + ":" + std::string(engine::ToString(phase)));
        if (phase == FramePhase::FixedStep) engine.QueueStepEvents(*this);
    }
    void DispatchStepEvents() override { journal.push_back(name_ + ":step events"); }

private:
    std::string name_;
    std::vector<PhaseSlot> phases_;
};

// A second module type, for adding one from inside a frame.
class LateModule : public ProbeModule {
public:
    // Needs no arguments, and being a type of its own it can be looked up apart from plain probe
    // modules.
    LateModule() : ProbeModule("late", {{FramePhase::Update, 0}, {FramePhase::FixedStep, 0}}) {}
};

class ComponentProbe : public Component {
public:
    void OnStart() override { journal.push_back("start"); }
    void OnPhysicsStep() override { journal.push_back("physics step"); }
    void OnUpdate() override { journal.push_back("update"); }
    void OnAfterUpdate() override { journal.push_back("after-update"); }
};

// Adds a module during its frame update, the way a facade installs one on first use.
class ModuleInstaller : public Component {
public:
    void OnUpdate() override {
        // From the second frame on the module is found, so nothing is added again and both fields
        // keep what the first frame set.
        if (GetEngine().FindModule<LateModule>()) return;
        added = &GetEngine().AddModule<LateModule>();
        // Looked up within the same update, before the frame ends and the module joins its phases.
        foundAtOnce = GetEngine().FindModule<LateModule>() == added;
    }
    LateModule* added = nullptr;
    bool foundAtOnce = false;
};

// A module told of each scene load in its order; it may add another module as it is told.
class LoadProbe : public engine::EngineModule, public engine::SceneLoadHandler {
public:
    LoadProbe(std::string name, int order, EngineCore* addsOneTo = nullptr)
        : name_(std::move(name)), order_(order), addsOneTo_(addsOneTo) {}
    // With no phases the module is never run in a frame; the scene-load call is all it reacts to.
    std::vector<PhaseSlot> Phases() const override { return {}; }
    void Run(FramePhase, EngineCore&) override {}
    void SceneLoaded() override {
        journal.push_back(name_);
        // The pointer is cleared before AddModule runs, so a second notice adds nothing more. The
        // added probe gets no engine itself, which ends the chain there.
        if (addsOneTo_) std::exchange(addsOneTo_, nullptr)->AddModule<LoadProbe>("added", 0);
    }
    int SceneLoadedOrder() const override { return order_; }

private:
    std::string name_;
    int order_;
    EngineCore* addsOneTo_;
};

class EngineTest : public testing_support::EngineTest {
protected:
    void SetUp() override { journal.clear(); }
    // Leaves the journal empty, so the next comparison sees only what was written after this call.
    Journal Take() { return std::exchange(journal, {}); }
};

TEST_F(EngineTest, ModulesRunInTheirPhasesInFrameOrder) {
    // Added out of order on purpose: phases and orders decide, not the order of adding.
    engine.AddModule<ProbeModule>("b", std::vector<PhaseSlot>{{FramePhase::FixedStep, 5}});
    engine.AddModule<ProbeModule>("a", std::vector<PhaseSlot>{{FramePhase::EndOfFrame},
                                                              {FramePhase::Render},
                                                              {FramePhase::Particles},
                                                              {FramePhase::Layout},
                                                              {FramePhase::AfterUpdate},
                                                              {FramePhase::Tweens},
                                                              {FramePhase::Animate},
                                                              {FramePhase::Update},
                                                              {FramePhase::BeforeUpdate},
                                                              {FramePhase::FixedStep, -5},
                                                              {FramePhase::Input}});
    Create("probe").AddComponent<ComponentProbe>();
    // The first frame brings the start call and has no physics step. Its entries are thrown away
    // so that the comparison covers an ordinary frame.
    Tick(0.02f);
    Take();

    // At 0.02 s a step, 0.04 s gives two steps, hence the two equal rows below.
    Tick(0.04f);
    EXPECT_EQ(
        Take(),
        (Journal{"a:Input",
                 // each fixed step: components, modules by order, then events
                 "physics step", "a:FixedStep", "b:FixedStep", "a:step events", "b:step events",
                 "physics step", "a:FixedStep", "b:FixedStep", "a:step events", "b:step events",
                 // the frame
                 "a:BeforeUpdate", "update", "a:Update", "a:Animate", "a:Tweens", "after-update",
                 "a:AfterUpdate", "a:Layout", "a:Particles", "a:Render", "a:EndOfFrame"}));
}

TEST_F(EngineTest, FirstFrameCallsComeBeforeTheBeforeUpdatePhase) {
    engine.AddModule<ProbeModule>("a", std::vector<PhaseSlot>{{FramePhase::BeforeUpdate}});
    Create("probe").AddComponent<ComponentProbe>();
    // A tick of no time still runs a whole frame, only without a physics step.
    Tick(0.0f);
    EXPECT_EQ(Take(), (Journal{"start", "a:BeforeUpdate", "update", "after-update"}));
}

TEST_F(EngineTest, AModuleAddedDuringAFrameIsUsableAtOnceAndJoinsItsPhasesAfterTheFrame) {
    auto& installer = Create("installer").AddComponent<ModuleInstaller>();
    Tick(0.02f);
    ASSERT_NE(installer.added, nullptr);
    EXPECT_TRUE(installer.foundAtOnce);
    EXPECT_EQ(Take(), Journal{}) << "it runs no phase of the frame it was added in";
    Tick(0.02f);
    // One step fits into 0.02 s, so each of the module's two phases shows once, with the step
    // events between them.
    EXPECT_EQ(Take(), (Journal{"late:FixedStep", "late:step events", "late:Update"}));
}

TEST_F(EngineTest, SceneLoadHandlersAreToldLowestOrderFirstEachOnceWithTheModulesTheyAdd) {
    engine.AddModule<LoadProbe>("late", 1);
    engine.AddModule<LoadProbe>("first", 0, &engine);
    engine.AddModule<LoadProbe>("second", 0);
    engine.NotifySceneLoaded();
    // The two modules of order 0 go in the order they were added. The one added during the first
    // call also has order 0, so it follows them but still comes before order 1, within the same
    // notice.
    EXPECT_EQ(Take(), (Journal{"first", "second", "added", "late"}));
}

// The first 2D ray cast from a trigger handler installs the 2D world while the engine is in
// the middle of its physics step.
class RayOnEnter : public Component, public engine::TriggerEnterHandler {
public:
    void OnTriggerEnter(engine::Collider&) override {
        // A ray that finds nothing leaves this null, so the counter below is what tells a miss
        // from a handler that never ran.
        hit = engine::Physics2D::Raycast({-5, 0}, {1, 0}).collider.Get();
        ++enters;
    }
    engine::Collider2D* hit = nullptr;
    int enters = 0;
};

TEST_F(EngineTest, AWorldInstalledFromATriggerHandlerWorksAtOnceAndSteppedFromTheNextFrame) {
    // Only the 3D world is installed up front; the 2D one has to come from the handler's ray.
    engine::PhysicsWorld::Install(engine);
    // Another module in the fixed step: the list the 2D world joins is not empty.
    engine.AddModule<ProbeModule>("probe", std::vector<PhaseSlot>{{FramePhase::FixedStep}});
    auto& zone = Create("zone");
    zone.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
    auto& listener = zone.AddComponent<RayOnEnter>();
    auto& ball = Create("ball");
    // Starts three units above the trigger zone, which stays at the origin, and falls into it.
    ball.GetTransform().SetPosition({0, 3, 0});
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::Rigidbody>();
    // The 2D collider is enabled through the component, which installs nothing yet: ask for
    // the world only when the ray is cast.
    auto& wall = scene.CreateObject("wall");
    // Deactivated before the collider is added, so the collider is never enabled and does not
    // bring in the 2D world, as the check below confirms.
    wall.SetActive(false);
    wall.AddComponent<engine::BoxCollider2D>();
    EXPECT_EQ(engine.FindModule<engine::Physics2DWorld>(), nullptr);

    // Stops at the first enter, so the test does not depend on the exact frame; 60 ticks allow 1.2
    // s of falling at most.
    for (int i = 0; i < 60 && listener.enters == 0; ++i) Tick(0.02f);
    ASSERT_EQ(listener.enters, 1);
    EXPECT_NE(engine.FindModule<engine::Physics2DWorld>(), nullptr);
    EXPECT_EQ(listener.hit, nullptr) << "the inactive wall is not in the 2D world";
    wall.SetActive(true);
    // The same ray that missed before now has to hit, which shows that the world installed in
    // mid-step takes in colliders enabled later.
    Tick(0.02f);
    EXPECT_NE(engine::Physics2D::Raycast({-5, 0}, {1, 0}).collider.Get(), nullptr);
}

TEST(EnginesTest, TwoEnginesKeepTheirOwnLayersServicesAndClocks) {
    engine::Engine first;
    engine::Engine second;
    // A copy of the table: it is changed at one index and set back whole, so the other names stay
    // as they were.
    engine::LayerNames::Table names = first.Layers().All();
    names[9] = "Ground";
    first.Layers().Set(names);
    EXPECT_EQ(first.Layers().NameToLayer("Ground"), 9);
    // A name without a layer gives -1.
    EXPECT_EQ(second.Layers().NameToLayer("Ground"), -1);

    struct Manager {};
    Manager one;
    first.Services().Set(one);
    // The address of the caller's own object comes back, so the service is not copied and must
    // outlive its use.
    EXPECT_EQ(first.Services().Get<Manager>(), &one);
    EXPECT_EQ(second.Services().Get<Manager>(), nullptr);
    EXPECT_NE(first.Services().Get<engine::AssetDatabase>(),
              second.Services().Get<engine::AssetDatabase>());

    // Facades follow the engine whose frame is running, else the newest one.
    class ReadsTheClock : public Component {
    public:
        void OnUpdate() override {
            frame = engine::Time::FrameCount();
            groundLayer = engine::LayerMask::NameToLayer("Ground");
        }
        std::int64_t frame = -1;
        // Differs from the -1 of an unknown name, so an update that never ran can be told from a
        // lookup that failed.
        int groundLayer = -2;
    };
    auto& reader = first.Scenes().CreateScene("s").CreateObject().AddComponent<ReadsTheClock>();
    // The second engine is the newest, so a facade that always followed the newest would give the
    // reader the wrong frame count and no such layer.
    first.Tick(0.02f);
    first.Tick(0.02f);
    second.Tick(0.02f);
    EXPECT_EQ(reader.frame, 2);
    EXPECT_EQ(reader.groundLayer, 9);
    EXPECT_EQ(&engine::Engine::Current(), &second);
    // No frame is running now, so the facade answers for the newest engine, which has ticked once.
    EXPECT_EQ(engine::Time::FrameCount(), 1);
}

TEST(EnginesTest, TheNewestEngineAliveIsCurrentWhateverOrderTheyGoIn) {
    // Held by pointers so that the engines can be destroyed in an order other than the reverse of
    // their making.
    auto first = std::make_unique<engine::Engine>();
    auto second = std::make_unique<engine::Engine>();
    EXPECT_EQ(&engine::Engine::Current(), second.get());
    second.reset();
    EXPECT_EQ(&engine::Engine::Current(), first.get());
    auto third = std::make_unique<engine::Engine>();
    // Removing an older engine must not change which one is current.
    first.reset();
    EXPECT_EQ(&engine::Engine::Current(), third.get());
}

}  // namespace
