// The game's start menu in a real window, answered with the mouse as a player answers it: the
// vibration setting flipped and kept, then Start pressed and the level under way, paused with
// the HUD's button and resumed with the pause key, and once it is won the next level opened from
// the level-complete screen.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/cli.h"
#include "app/scene_components.h"
#include "engine/content/project.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/services/data_folder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/window/window_fixture.h"
#include "engine/window/window_input.h"
#include "framework/game_template/level_manager.h"
#include "framework/game_template/preferences_store.h"
#include "framework/scene/life_cycle_manager.h"
#include "support/temp_folder.h"

namespace {

using Quillfen::GameTemplate::LevelManager;
using Quillfen::GameTemplate::PreferencesStore;
using Quillfen::SceneManager::LifeCycleManager;

// Click uses kHeight to turn a height measured from the bottom into one measured from the top, so
// the window has to be opened with these same numbers.
constexpr int kWidth = 640, kHeight = 360;

// Runs the command line inside the test process. The program name is inserted before any pointer
// is taken, because inserting may move the strings that argv points into.
int Quillrun(std::vector<std::string> args) {
    args.insert(args.begin(), "quillrun");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStdout();
    const int code = quillrun::RunCommandLine(static_cast<int>(argv.size()), argv.data());
    ::testing::internal::GetCapturedStdout();
    return code;
}

// Searches only objects that have a RectTransform, which is what lets Click cast the result's
// transform. Gives the first match, or null when no rectangle bears the name.
engine::SceneObject* Named(engine::Scene& scene, const std::string& name) {
    for (engine::RectTransform* rect : quillrun::Collect<engine::RectTransform>(scene))
        if (rect->Owner().Name() == name) return &rect->Owner();
    return nullptr;
}

class MenuClickTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder{"menu-click"};
    engine::Engine engine;
    std::unique_ptr<engine::Window> window;
    engine::WindowInput* devices = nullptr;

    void SetUp() override {
        std::string error;
        window = testing_support::OpenTestWindow(kWidth, kHeight, error);
        if (!window) SKIP_WITHOUT_GL_CONTEXT(error);
        window->Attach(engine);
    }
    void TearDown() override {
        // googletest calls TearDown even after SetUp has skipped, and then there is no window to
        // unhook.
        if (!window) return;
        window->SetInput(nullptr);
        window->Detach(engine);
    }

    // Events are polled before the tick, so one pushed just before this call reaches the game in
    // the same frame. The step is fixed, so a number of frames is a span of game time on a machine
    // of any speed.
    void Frame() {
        window->PollEvents();
        engine.Tick(1.0f / 60);
    }
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame. The default of 600 frames is 10 s of game time.
    bool FramesUntil(const std::function<bool()>& done, int most = 600) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A press and release at the middle of a user-interface rectangle, in window coordinates
    // (y down from the top) as the window's own events give them.
    void Key(SDL_Scancode key) {
        // Press and release each get a frame of their own, so the game ticks once with the key
        // down before it comes up.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.keysym.scancode = key;
            SDL_PushEvent(&event);
            Frame();
        }
    }
    void Click(engine::SceneObject& object) {
        const engine::Rect rect =
            static_cast<engine::RectTransform&>(object.GetTransform()).WorldRect();
        const int x = static_cast<int>(rect.x + rect.width / 2);
        // WorldRect counts y up from the bottom, mouse events count it down from the top. A
        // rectangle at y 40 with height 20 has its middle at 50, which becomes 360 - 50 = 310.
        const int y = kHeight - static_cast<int>(rect.y + rect.height / 2);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.x = x;
            event.button.y = y;
            event.button.button = SDL_BUTTON_LEFT;
            SDL_PushEvent(&event);
            Frame();
        }
    }
};

TEST_F(MenuClickTest, TheStartMenuAndTheHudAnswerTheMouseAndThePauseKey) {
    if (!window) GTEST_SKIP();
    // A player who has reached level 1: its start menu opens once a session.
    const std::string data = (folder.Path() / "data").string();
    // Stored through the command line before the engine is pointed at the same folder: "0" for
    // reset_version, "1" for current_level.
    for (const char* key : {"reset_version", "current_level"}) {
        ASSERT_EQ(Quillrun({"prefs", "set", key, key[0] == 'r' ? "0" : "1", "--content",
                            QUILLFEN_CONTENT_DIR, "--data-dir", data}),
                  0);
    }
    engine::ApplyProject(engine, engine::LoadProject(QUILLFEN_CONTENT_DIR));
    engine::DataFolder::Set(engine, data);
    devices = &engine::InputSystem::Install(engine).AddSource<engine::WindowInput>();
    window->SetInput(devices);
    engine::PhysicsWorld::Install(engine);
    ASSERT_TRUE(engine.Scenes().LoadScene("startup"));
    auto* lifeCycle = quillrun::FindInGame<LifeCycleManager>(engine);
    ASSERT_NE(lifeCycle, nullptr);
    // Set after the scene is loaded but before the first Frame, so no tick runs with the logo on.
    lifeCycle->launchLogo = false;

    ASSERT_TRUE(FramesUntil([&] { return engine.Scenes().IsLoaded("ui_level_start"); }));
    Frame();  // laid out and drawn once
    engine::Scene& menu = *engine.Scenes().FindScene("ui_level_start");
    LevelManager* level = quillrun::FindInGame<LevelManager>(engine);
    ASSERT_NE(level, nullptr);
    int started = 0;
    level->LevelStarted.AddListener([&](int) { ++started; });
    // Half a second of game time, in which the level must not start by itself.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(started, 0) << "the menu waits for its player";

    engine::SceneObject* vibration = Named(menu, "Vibration");
    ASSERT_NE(vibration, nullptr);
    Click(*vibration);
    // The fallback of -1 tells a setting that was never stored from one stored as 0.
    EXPECT_EQ(PreferencesStore::GetInt(engine, "vibrations", -1), 0);
    ASSERT_EQ(vibration->ChildCount(), 1u);
    EXPECT_EQ(vibration->ChildAt(0).GetComponent<engine::Text>()->text, "Vibration: off");

    engine::SceneObject* start = Named(menu, "Start");
    ASSERT_NE(start, nullptr);
    Click(*start);
    // Checked right after the click's two frames, so the start may not lag behind the release;
    // only the menu's unloading is given longer, up to 2 s.
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(FramesUntil([&] { return !engine.Scenes().IsLoaded("ui_level_start"); }, 120))
        << "the menu closes as the level starts";

    engine::Scene* race = engine.Scenes().FindScene("hills");
    ASSERT_NE(race, nullptr);
    engine::SceneObject* pause = Named(*race, "Pause");
    ASSERT_NE(pause, nullptr);
    Click(*pause);
    EXPECT_EQ(engine.GetClock().timeScale, 0.0f) << "the HUD's button pauses";
    // Ticks go on while timeScale is 0, which is how the key can still be heard in a paused game.
    Key(SDL_SCANCODE_P);
    EXPECT_EQ(engine.GetClock().timeScale, 1.0f) << "the pause key resumes";

    level->LevelComplete();  // as the finish line does for a winner
    ASSERT_TRUE(FramesUntil([&] { return engine.Scenes().IsLoaded("ui_level_complete"); }));
    Frame();
    engine::SceneObject* next =
        Named(*engine.Scenes().FindScene("ui_level_complete"), "Next level");
    ASSERT_NE(next, nullptr);
    Click(*next);
    EXPECT_TRUE(FramesUntil([&] { return engine.Scenes().IsLoaded("ridge"); }))
        << "level 2 follows level 1";
    EXPECT_EQ(PreferencesStore::GetInt(engine, "current_level", -1), 2);
}

}  // namespace
