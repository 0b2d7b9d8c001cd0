/*
 * Runs small scenes in an engine that is either editing or playing and compares what comes to life
 * in each. Recorder components append every life-cycle call to a vector, so a test ticks the
 * engine a few times and checks the whole sequence at once. What sets the two recorders apart is
 * their registration, not their code. The remaining tests work in an editing engine only: physics
 * bodies keep their place yet can be hit by a ray, and gizmo calls are gathered into lists that
 * can be read after a tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/registration.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/editor_drawing.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

using engine::Vector3;

// Every life-cycle call it gets, in order.
class CallRecorder : public engine::Component {
public:
    std::vector<std::string> calls;
    void OnCreate() override { calls.push_back("create"); }
    void OnEnable() override { calls.push_back("enable"); }
    void OnStart() override { calls.push_back("start"); }
    void OnPhysicsStep() override { calls.push_back("step"); }
    void OnUpdate() override { calls.push_back("update"); }
    void OnAfterUpdate() override { calls.push_back("after"); }
};
// These two add no code of their own, so a difference in their recorded calls can only come from
// how they are registered below.
class PlayOnly : public CallRecorder {};
class LiveWhileEditing : public CallRecorder {};

// Draws a sphere always and a line while selected.
class Drawer : public engine::Component, public engine::EditorDrawHandler {
public:
    void OnDrawGizmos() override {
        engine::Gizmos::DrawSphere(GetTransform().Position(), 2, engine::Color::Cyan());
    }
    void OnDrawGizmosSelected() override {
        engine::Gizmos::DrawLine(GetTransform().Position(), {}, engine::Color::Blue());
    }
};

ENGINE_REGISTER_TYPE(PlayOnly, "EditModeTest.PlayOnly") {}
ENGINE_REGISTER_TYPE(LiveWhileEditing, "EditModeTest.LiveWhileEditing") {
    type.RunsInEditMode();
}
ENGINE_REGISTER_TYPE(Drawer, "EditModeTest.Drawer") {}

engine::EngineSettings Editing() {
    engine::EngineSettings settings;
    settings.editMode = true;
    return settings;
}

struct LifeCase {
    bool editing;
    std::vector<std::string> playOnly;
    std::vector<std::string> live;
};

class EditModeLifeCycle : public ::testing::TestWithParam<LifeCase> {};

// A frame of 0.04 s holds two physics steps of 0.02 s; a component's first frame has none.
TEST_P(EditModeLifeCycle, OnlyClassesThatRunWhileEditingComeToLifeAndNothingSteps) {
    const LifeCase& c = GetParam();
    engine::EngineSettings settings;
    settings.editMode = c.editing;
    engine::Engine engine(settings);
    engine::Scene& scene = engine.Scenes().CreateScene("Level");
    engine::SceneObject& object = scene.CreateObject("Object");
    auto& playOnly = object.AddComponent<PlayOnly>();
    auto& live = object.AddComponent<LiveWhileEditing>();
    // Two ticks are needed: the first shows the calls that come once, the second shows what
    // repeats.
    engine.Tick(0.04f);
    engine.Tick(0.04f);
    EXPECT_EQ(playOnly.calls, c.playOnly);
    EXPECT_EQ(live.calls, c.live);
    EXPECT_EQ(engine.IsEditing(), c.editing);
}

// The second frame starts with its steps, since physics runs ahead of the frame's update.
const std::vector<std::string> kPlayed{"create", "enable", "start",  "update", "after",
                                       "step",   "step",   "update", "after"};
// The same two frames without the two steps, so seven calls instead of nine.
const std::vector<std::string> kEdited{"create", "enable", "start", "update",
                                       "after",  "update", "after"};
// While editing, a class without the flag gets no call, not even create, hence the empty list.
INSTANTIATE_TEST_SUITE_P(Cases, EditModeLifeCycle,
                         ::testing::Values(LifeCase{false, kPlayed, kPlayed},
                                           LifeCase{true, {}, kEdited}));

TEST(EditMode, BodiesStandInTheWorldButTheWorldDoesNotStep) {
    engine::Engine engine(Editing());
    engine::PhysicsWorld::Install(engine);
    engine::Scene& scene = engine.Scenes().CreateScene("Level");
    engine::SceneObject& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 5, 0});
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::Rigidbody>();
    // Fifty ticks of 0.02 s make a full second, enough for a falling body to leave its place, so
    // the exact comparison below would fail if the world stepped.
    for (int i = 0; i < 50; ++i) engine.Tick(0.02f);
    EXPECT_EQ(ball.GetTransform().Position(), (Vector3{0, 5, 0}));
    // A tool that casts against the level still finds it.
    engine::RaycastHit hit;
    // The ray starts 15 units above the ball's centre and may run 100. No step has run, so the
    // collider must have entered the world without one.
    EXPECT_TRUE(engine::Physics::Raycast({0, 20, 0}, Vector3::Down(), hit, 100));
}

TEST(EditMode, TheEditorDrawingIsCollectedAfreshEachFrameAndSelectedDrawingOnlyForTheSelection) {
    engine::Engine engine(Editing());
    engine::Scene& scene = engine.Scenes().CreateScene("Level");
    engine::SceneObject& a = scene.CreateObject("A");
    a.GetTransform().SetPosition({1, 0, 0});
    a.AddComponent<Drawer>();
    engine::SceneObject& b = scene.CreateObject("B");
    b.GetTransform().SetPosition({2, 0, 0});
    b.AddComponent<Drawer>();
    engine::SceneObject& hidden = scene.CreateObject("Hidden");
    hidden.AddComponent<Drawer>();
    hidden.SetActive(false);

    engine::EditorDrawing& drawing = engine::EditorDrawing::Of(engine);
    drawing.Select(b);
    // A second tick shows that the lists are refilled: if they only grew, there would be four
    // spheres here. The inactive object adds none, which leaves one each for a and b.
    engine.Tick(0.02f);
    engine.Tick(0.02f);
    ASSERT_EQ(drawing.Spheres().size(), 2u);
    EXPECT_EQ(drawing.Spheres()[0].center, (Vector3{1, 0, 0}));
    EXPECT_EQ(drawing.Spheres()[1].radius, 2);
    // Only b is selected, so the single line starts at b's position.
    ASSERT_EQ(drawing.Lines().size(), 1u);
    EXPECT_EQ(drawing.Lines()[0].from, (Vector3{2, 0, 0}));

    drawing.SelectAll();
    engine.Tick(0.02f);
    // Selecting everything still gives no line for the inactive object: two lines from three
    // drawers.
    EXPECT_EQ(drawing.Lines().size(), 2u);
    // Outside the collection, gizmos go nowhere.
    engine::Gizmos::DrawSphere({}, 1, engine::Color::Red());
    EXPECT_EQ(drawing.Spheres().size(), 2u);
}

}  // namespace
