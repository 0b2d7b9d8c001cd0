/*
 * Checks two scene helpers: an initializer that runs the steps authored in content and announces
 * the scene once they have all reported, and a manager that opens and closes one scene beside
 * those already open. The Step component below plays the part of such content, calling back into
 * the initializer during its run or leaving the report to the test.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "framework/game_flow_fixture.h"
#include "framework/scene/scene_initializer.h"
#include "framework/scene/single_scene_manager.h"

namespace {

using Quillfen::SceneManager::SceneInitializer;
using Quillfen::SceneManager::SingleSceneManager;

class SceneHelpersTest : public testing_support::GameFlowTest {};

// A step authored in content, which reports at once or is told to report later.
class Step : public engine::Component {
public:
    // Must be set before a Run with reportAtOnce, which calls through it.
    SceneInitializer* initializer = nullptr;
    bool reportAtOnce = false;
    int runs = 0;
    void Run() {
        ++runs;
        if (reportAtOnce) initializer->InitializationDone();
    }
};

TEST_F(SceneHelpersTest, AnInitializerIsDoneAtOnceWithoutStepsAndOnTheLastReportWithThem) {
    struct Case {
        const char* what;
        int steps;
        bool reportAtOnce;
        int firedAfterInit;  // before any later report
    };
    const Case cases[] = {
        {"no steps", 0, false, 1},
        {"two steps that report during the run", 2, true, 1},
        {"two steps that report later", 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& object = Create("Initializer");
        auto& initializer = object.AddComponent<SceneInitializer>();
        auto& step = object.AddComponent<Step>();
        step.initializer = &initializer;
        step.reportAtOnce = c.reportAtOnce;
        // Authored steps are what count: bind the step's method as content would.
        static const engine::MethodInfo run{
            "Run", {}, [](engine::Object& o, auto) { static_cast<Step&>(o).Run(); }};
        for (int i = 0; i < c.steps; ++i)
            initializer.initializers.AuthoredCalls().push_back({&step, "Run", {}, &run});
        // Had it counted, the first two cases would wait for a report that never comes.
        initializer.initializers.AddListener([] {});  // a run-time listener is no step
        int fired = 0;
        initializer.OnSceneInitialized.AddListener([&] { ++fired; });

        // With two steps that report during the run, the first report must not finish the job
        // while the second step is still to run: the event fires once, not twice.
        initializer.InitScene();
        EXPECT_EQ(step.runs, c.steps);
        EXPECT_EQ(fired, c.firedAfterInit);
        if (!c.reportAtOnce && c.steps > 0) {
            initializer.InitializationDone();
            EXPECT_EQ(fired, 0);
            initializer.InitializationDone();
            EXPECT_EQ(fired, 1);
        }
        initializer.InitializationDone();  // a report too many fires it again
        EXPECT_EQ(fired, 2);
        engine::DestroyImmediate(object);
    }
}

TEST_F(SceneHelpersTest, ASingleSceneManagerOpensItsSceneBesideTheOthersAndClosesItQuietly) {
    auto& manager = Create("Opener").AddComponent<SingleSceneManager>();
    manager.sceneName = "ui_game_over";
    EXPECT_EQ(manager.loadSceneMode, engine::LoadSceneMode::Additive);
    // Captures from before the first Close, so the error count at the end also covers closing a
    // scene that is not open.
    engine::CapturedLog log;
    manager.Close();  // not open: nothing happens
    manager.Open();
    Tick();
    EXPECT_TRUE(IsOpen("ui_game_over"));
    EXPECT_TRUE(IsOpen("Test"));
    manager.Close();
    Tick();
    EXPECT_FALSE(IsOpen("ui_game_over"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
