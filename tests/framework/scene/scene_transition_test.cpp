#include <gtest/gtest.h>

#include <functional>

#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/instantiate.h"
#include "framework/common/dont_destroy_on_load.h"
#include "framework/game_flow_fixture.h"
#include "framework/scene/scene_initializer.h"
#include "framework/scene/scene_transition_manager.h"

namespace {

using Quillfen::SceneManager::SceneInitializer;
using Quillfen::SceneManager::SceneTransitionManager;
using Quillfen::SceneManager::Transitions::Transition;

// A step of a scene's initialisation: it starts when the initializer runs, and reports when the
// test says so.
class InitializationStep : public engine::Component {
public:
    int begun = 0;
    void Begin() { ++begun; }
};

ENGINE_REGISTER_TYPE(InitializationStep, "InitializationStep") {
    type.Method("Begin", &InitializationStep::Begin);
}

// A transition manager on an object kept across loads, with the fixture's cover (thirds of a
// second to cover and to uncover), ticked in frames of a thirtieth of a second.
class SceneTransitionTest : public testing_support::GameFlowTest {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    SceneTransitionManager& manager = Manager();

    SceneTransitionManager& Manager() {
        engine::SceneObject& object = Create("Transitions");
        object.SetActive(false);
        auto& made = object.AddComponent<SceneTransitionManager>();
        object.AddComponent<Quillfen::CommonTools::DontDestroyOnLoad>();
        made.defaultTransition =
            engine.Assets().LoadTemplate("transitions/Cover").GetComponent<Transition>();
        object.SetActive(true);
        return made;
    }

    // The covers on the screen: the clones kept across loads.
    int Covers() {
        int count = 0;
        engine::Scene& kept = engine.Scenes().PersistentScene();
        for (std::size_t i = 0; i < kept.RootCount(); ++i)
            count += kept.RootAt(i).GetComponent<Transition>() != nullptr;
        return count;
    }

    // Frames until the condition holds, at most `limit`; -1 if it never does.
    int FramesUntil(const std::function<bool()>& condition, int limit = 120) {
        for (int frame = 1; frame <= limit; ++frame) {
            Tick(kFrame);
            if (condition()) return frame;
        }
        return -1;
    }
};

TEST_F(SceneTransitionTest, ACoverClosesTheSceneLoadsUnderItAndTheCoverOpensAgain) {
    manager.LaunchTransitionTo("level_a");
    EXPECT_TRUE(manager.IsInTransition());
    EXPECT_EQ(manager.LoadingSceneName(), "level_a");
    EXPECT_EQ(Covers(), 1);
    // A third of a second to cover, then the load at the end of that frame.
    EXPECT_EQ(FramesUntil([&] { return IsOpen("level_a"); }), 11);
    EXPECT_FALSE(IsOpen("Test")) << "a single load replaces the open scenes";
    EXPECT_EQ(manager.LoadingSceneName(), "");
    EXPECT_TRUE(manager.IsInTransition()) << "until the cover has opened";
    EXPECT_EQ(FramesUntil([&] { return !manager.IsInTransition(); }), 11);
    Tick(kFrame);
    EXPECT_EQ(Covers(), 0);
    EXPECT_EQ(manager.CurrentTransition(), nullptr);
    EXPECT_EQ(SceneTransitionManager::Instance(), &manager) << "it outlives the scenes it replaces";
}

TEST_F(SceneTransitionTest, ARequestDuringATransitionStartsOneStateLengthLater) {
    manager.LaunchTransitionTo("level_a");
    Tick(kFrame);
    Tick(kFrame);
    const float wait = manager.CurrentTransition()->Duration();
    EXPECT_NEAR(wait, 1.0f / 3.0f, 1e-5f);
    manager.LaunchTransitionTo("level_b");
    EXPECT_EQ(Covers(), 1) << "it waits";
    EXPECT_EQ(FramesUntil([&] { return Covers() == 2; }), 10) << "one state length later";
    EXPECT_EQ(manager.LoadingSceneName(), "level_b");
    // Both covers lead to their own scenes, and both go once they have opened.
    EXPECT_NE(FramesUntil([&] { return IsOpen("level_b"); }), -1);
    EXPECT_NE(FramesUntil([&] { return !manager.IsInTransition(); }), -1);
    Tick(kFrame);
    EXPECT_EQ(Covers(), 0);
}

TEST_F(SceneTransitionTest, AnAdditiveTransitionLeavesTheOpenScenesOpen) {
    manager.LaunchTransitionAdditiveTo("level_a");
    EXPECT_NE(FramesUntil([&] { return !manager.IsInTransition(); }), -1);
    EXPECT_TRUE(IsOpen("level_a"));
    EXPECT_TRUE(IsOpen("Test"));
}

TEST_F(SceneTransitionTest, TheCoverWaitsForTheScenesInitializer) {
    // No steps: the cover is released as the scene arrives.
    manager.LaunchTransitionTo("no_steps");
    ASSERT_NE(FramesUntil([&] { return IsOpen("no_steps"); }), -1);
    EXPECT_EQ(FramesUntil([&] { return !manager.IsInTransition(); }), 11);

    // Two steps: the cover stays over the scene until both have reported.
    manager.LaunchTransitionTo("two_steps");
    ASSERT_NE(FramesUntil([&] { return IsOpen("two_steps"); }), -1);
    auto* steps =
        engine.Scenes().FindScene("two_steps")->RootAt(0).GetComponent<InitializationStep>();
    auto* initializer = steps->GetComponent<SceneInitializer>();
    EXPECT_EQ(steps->begun, 2);
    EXPECT_EQ(FramesUntil([&] { return !manager.IsInTransition(); }, 60), -1) << "still covered";
    initializer->InitializationDone();
    EXPECT_EQ(FramesUntil([&] { return !manager.IsInTransition(); }, 60), -1);
    initializer->InitializationDone();
    EXPECT_EQ(FramesUntil([&] { return !manager.IsInTransition(); }), 11);
    EXPECT_EQ(initializer->OnSceneInitialized.ListenerCount(), 0) << "the release is taken back";
}

TEST_F(SceneTransitionTest, AnotherScenesLoadIsNotTheTransitionsConcern) {
    manager.LaunchTransitionTo("level_a");
    engine.Scenes().LoadSceneAsync("ui_game_over", engine::LoadSceneMode::Additive);
    Tick(kFrame);
    EXPECT_TRUE(IsOpen("ui_game_over"));
    EXPECT_EQ(manager.LoadingSceneName(), "level_a");
    EXPECT_NE(FramesUntil([&] { return IsOpen("level_a"); }), -1);
}

TEST_F(SceneTransitionTest, WithoutATransitionTheRequestFailsAndChangesNothing) {
    manager.SetDefaultTransition(nullptr);
    try {
        manager.LaunchTransitionTo("level_a");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "No transition object");
    }
    EXPECT_FALSE(manager.IsInTransition());
    EXPECT_EQ(Covers(), 0);
    EXPECT_EQ(manager.LoadingSceneName(), "");
}

TEST_F(SceneTransitionTest, ACoverWhoseAnimatorLacksTheTriggerSaysSo) {
    engine::CapturedLog log;
    engine::Instantiate(engine.Assets().LoadTemplate("transitions/NoTrigger"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Trigger 'SceneLoaded' doesn't exist."));
}

TEST_F(SceneTransitionTest, ASecondManagerDestroysItsOwnObject) {
    engine::SceneObject& second = Create("Second");
    second.AddComponent<SceneTransitionManager>();
    Tick(kFrame);
    EXPECT_EQ(scene.FindObject("Second"), nullptr);
    EXPECT_EQ(SceneTransitionManager::Instance(), &manager);
}

}  // namespace
