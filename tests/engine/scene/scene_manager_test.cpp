/*
 * Loads and unloads scenes and assets of the test project and checks what is open afterwards, both
 * when it works and when the content is refused. Direct calls act at once and throw on bad
 * content; the async ones return an operation that finishes during a later tick and carries its
 * error as text. A name the project does not know gives a null result and a log entry in both
 * forms. The settings tests parse project data and compare each refusal with its full message,
 * including the path to the faulty value.
 */
#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include "engine/content/asset_database.h"
#include "engine/content/content_types.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace content_test {
namespace {

using engine::LoadSceneMode;

class SceneManagerTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Bound from the engine, so the engine has to be declared above it.
    engine::SceneManager& scenes = engine.Scenes();
    SceneManagerTest() { UseFixtureProject(engine); }
};

TEST_F(SceneManagerTest, AsyncLoadReportsOnALaterFrameAfterCreatingAndEnabling) {
    std::vector<std::string> events;
    // Everything is put into one text, so a single comparison covers the mode, the frame and
    // whether the scene's components were already created and enabled when the event came.
    scenes.sceneLoaded.AddListener([&](engine::Scene* scene, LoadSceneMode mode) {
        const ContentProbe* title = scene->FindObject("Title")->GetComponent<ContentProbe>();
        events.push_back(scene->Name() +
                         (mode == LoadSceneMode::Additive ? " additive" : " single") +
                         (title->created == 1 && title->enabled == 1 ? " live" : " not live") +
                         " frame " + std::to_string(engine.GetClock().frameCount));
    });
    // Uses up frame 1, so the load requested next finishes in frame 2, the number expected in the
    // event.
    engine.Tick(0.02f);
    auto operation = scenes.LoadSceneAsync("menu", LoadSceneMode::Additive);
    ASSERT_TRUE(operation);
    // The request alone opens nothing; the work waits for the tick.
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FALSE(scenes.IsLoaded("menu"));
    engine.Tick(0.02f);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(events, std::vector<std::string>{"menu additive live frame 2"});
    EXPECT_TRUE(operation->Error().empty());
}

TEST_F(SceneManagerTest, SingleLoadReplacesEverythingButPersistentObjects) {
    scenes.LoadScene("level");
    engine::Scene& extra = scenes.CreateScene("extra");
    // Kept objects are found in the persistent scene after the load, even though the scene they
    // were created in is gone.
    scenes.KeepAcrossLoads(extra.CreateObject("keeper"));
    extra.CreateObject("loser");
    ASSERT_EQ(scenes.SceneCount(), 2);

    engine::Scene& menu = *scenes.LoadScene("menu", LoadSceneMode::Single);
    // Both earlier scenes are closed, and the persistent scene is not part of this count.
    EXPECT_EQ(scenes.SceneCount(), 1);
    EXPECT_EQ(scenes.ActiveScene(), &menu);
    EXPECT_EQ(&scenes.SceneAt(0), &menu);
    EXPECT_NE(scenes.PersistentScene().FindObject("keeper"), nullptr);
    EXPECT_FALSE(scenes.IsLoaded("level"));
}

TEST_F(SceneManagerTest, AdditiveLoadsOpenSideBySide) {
    engine::Scene& level = *scenes.LoadScene("level");
    scenes.LoadScene("menu", LoadSceneMode::Additive);
    EXPECT_EQ(scenes.SceneCount(), 2);
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(scenes.ActiveScene(), &level);
    EXPECT_EQ(scenes.FindScene("menu")->Name(), "menu");
}

TEST_F(SceneManagerTest, RefusedSceneLeavesTheOpenScenesAsTheyWere) {
    engine::CapturedLog log;
    scenes.LoadScene("level");
    EXPECT_THROW(scenes.LoadScene("broken"), engine::ContentError);
    // The old scene is still open, so the refusal came before anything was closed.
    EXPECT_TRUE(scenes.IsLoaded("level"));
    EXPECT_EQ(scenes.SceneCount(), 1);

    auto operation = scenes.LoadSceneAsync("broken");
    engine.Tick(0.02f);
    engine.Tick(0.02f);
    // A refused load also counts as done, so a caller has to read Error to tell it from a success.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->Error(),
              "scenes/broken.json: /objects/0/components/0/speed: expected a number, got a text");
    EXPECT_TRUE(scenes.IsLoaded("level"));
    // An unknown name is the same slip either way: an error in the log and no scene.
    EXPECT_EQ(scenes.LoadScene("nowhere"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the project has no scene named 'nowhere'"));
    // Unlike the broken scene, which gives an operation with an error, an unknown name gives no
    // operation.
    EXPECT_EQ(scenes.LoadSceneAsync("nowhere"), nullptr);
    EXPECT_EQ(scenes.SceneCount(), 1);
}

TEST_F(SceneManagerTest, AsyncUnloadFailsWhenNoSuchSceneIsLoaded) {
    engine::CapturedLog log;
    EXPECT_EQ(scenes.UnloadSceneAsync("menu"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no scene named 'menu' is loaded"));
    EXPECT_EQ(scenes.LoadSceneAsync("nowhere"), nullptr);

    scenes.LoadScene("menu");
    std::vector<std::string> unloaded;
    // The scene handed to the listener can still be read, here for its name.
    scenes.sceneUnloaded.AddListener(
        [&](engine::Scene* scene) { unloaded.push_back(scene->Name()); });
    engine.Tick(0.02f);
    auto operation = scenes.UnloadSceneAsync("menu");
    ASSERT_TRUE(operation);
    engine.Tick(0.02f);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(unloaded, std::vector<std::string>{"menu"});
    EXPECT_EQ(scenes.SceneCount(), 0);
}

TEST_F(SceneManagerTest, AssetsLoadOncePerPathAndRefusedOnesLeaveNothing) {
    engine::Asset& speed = engine.Assets().Load("variables/Speed");
    EXPECT_EQ(speed.Name(), "Speed");
    EXPECT_EQ(&engine.Assets().Load("variables/Speed"), &speed);
    // The cast is not checked at run time; it relies on the project declaring this asset as a
    // ContentNote.
    auto& note = static_cast<ContentNote&>(speed);
    ASSERT_TRUE(note.next);
    EXPECT_EQ(note.next->next.Get(), &note) << "assets may link in a ring";

    // Taken before the failed load: neither the outer asset nor the inner one it needs may stay
    // behind.
    const std::size_t before = engine.Assets().Count();
    try {
        engine.Assets().Load("broken/Outer");
        // Reached only if the load does not throw.
        FAIL();
    } catch (const engine::ContentError& error) {
        // The message names the inner file, where the fault lies, not the one that was asked for.
        EXPECT_STREQ(error.what(),
                     "assets/broken/Inner.json: /text: expected a text, got an integer");
    }
    EXPECT_EQ(engine.Assets().Count(), before);
    EXPECT_EQ(engine.Assets().Find("broken/Outer"), nullptr);
    EXPECT_THROW(engine.Assets().Load("missing/Thing"), engine::ContentError);
}

TEST(ProjectSettings, LayersMatrixAndScenes) {
    engine::Engine engine;
    UseFixtureProject(engine);
    const engine::ProjectSettings& project = engine.Project();
    EXPECT_EQ(project.productName, "Content Fixture");
    EXPECT_EQ(engine::LayerMask::NameToLayer("Ground"), 9);
    EXPECT_TRUE(project.LayersCollide(8, 9));
    EXPECT_FALSE(project.LayersCollide(8, 4))
        << "Character lists only Default, Character and Ground";
    EXPECT_FALSE(project.LayersCollide(4, 8)) << "the matrix reads the same both ways";
    EXPECT_FALSE(project.LayersCollide(5, 0));
    // Layer 4 is shut out by layer 8's list only and still collides with layer 0.
    EXPECT_TRUE(project.LayersCollide(0, 4));
    EXPECT_EQ(project.scenes.size(), 3u);
    EXPECT_EQ(project.extra["preferences"]["store"], "fixture");
}

TEST(ProjectSettings, BadSettingsAreRefused) {
    engine::Engine engine;
    struct Case {
        const char* json;
        const char* message;
    };
    // Each entry has a single fault, and the message gives its place: the second 'Default' stands
    // at index 1, so the path is /layers/1. 'Default' and 'UI' are known without a layer list,
    // while 'Lava' is not. In the one-way case 'UI' lists 'Default', but 'Default' lists only
    // itself.
    const Case cases[] = {
        {R"({"fixedTimeStep": 0})",
         "project.json: /fixedTimeStep: the fixed time step must be greater than zero"},
        {R"({"layers": ["Default", "Default"]})",
         "project.json: /layers/1: layer 'Default' is named twice"},
        {R"({"collisionMatrix": {"Lava": []}})",
         "project.json: /collisionMatrix/Lava: there is no layer named 'Lava'"},
        {R"({"collisionMatrix": {"Default": ["Default"], "UI": ["Default"]}})",
         "project.json: /collisionMatrix: layers 'Default' and 'UI' collide one way but not the "
         "other"},
        {R"({"scenes": [{"name": "a", "file": "../outside.json"}]})",
         "project.json: /scenes/0/file: the path may not contain '.' or '..' parts"},
    };
    for (const Case& c : cases) {
        try {
            engine::ParseProject(engine::Json::parse(c.json), "/content");
            // Notes the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const engine::ContentError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace content_test
