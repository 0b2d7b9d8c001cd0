/*
 * Loads the built-in menu scenes into a real engine, taps them through scripted pointer events and
 * checks what their labels show and which game events they raise. The fixture applies the project
 * and a 1280 by 720 screen before each test. Open adds a scene and runs one frame, CentreOf turns
 * a named object into a point on the screen, and Tap feeds such a point back as a press and a
 * release. Input and variable changes are picked up by a tick, so one comes between an action and
 * its check.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/asset_database.h"
#include "engine/content/project.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/text.h"
#include "framework/scriptable/game_event.h"
#include "framework/scriptable/variables.h"
#include "framework/ui/pagination.h"
#include "game/ui/rank_display.h"
#include "support/runner_builder.h"
#include "support/ui_fixture.h"

namespace {

// The built-in menus as the game opens them, clicked through the scripted pointer.
class MenusTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::UiSystem& ui = engine::UiSystem::Install(engine);
    engine::ScriptedInput& pointer =
        engine::InputSystem::Install(engine).AddSource<engine::ScriptedInput>();

    MenusTest() {
        engine::ApplyProject(engine, engine::LoadProject(testing_support::BuiltInContent()));
        ui.SetScreenSize({1280, 720});
    }
    engine::Scene& Open(const char* name) {
        engine::Scene& scene = *engine.Scenes().LoadScene(name, engine::LoadSceneMode::Additive);
        engine.Tick(0.02f);
        return scene;
    }
    void Tap(engine::Vector2 at) {
        pointer.Queue(engine::InputEvent::PointerDown(at));
        pointer.Queue(engine::InputEvent::PointerUp(at));
        engine.Tick(0.02f);
    }
    static engine::Vector2 CentreOf(engine::Scene& scene, const char* object) {
        // The reference cast throws std::bad_cast for an object without a RectTransform, so the
        // name must be that of a UI object in the scene.
        const auto& rect =
            dynamic_cast<engine::RectTransform&>(scene.FindObject(object)->GetTransform());
        return rect.WorldRect().Center();
    }
};

TEST_F(MenusTest, TheStartMenuPagesThroughTheSkinsAndItsButtonStartsTheLevel) {
    engine::Scene& menu = Open("ui_level_start");
    auto* list = menu.FindObject("Skin Picker")->GetComponent<Quillfen::UI::PaginatedContent>();
    EXPECT_EQ(list->PageCount(), 3);  // 13 skins, 6 a page
    const engine::Text& page = *menu.FindObject("Page Number")->GetComponent<engine::Text>();
    EXPECT_EQ(page.GetText(), "1");
    // Measured before the page turns, because the same point is raycast afterwards to see which
    // item has taken the place.
    const engine::Vector2 firstSkin = CentreOf(menu, "Item 1");
    Tap(CentreOf(menu, ">"));
    // 20 frames of 0.02 s give the page 0.4 s to slide into place before the raycast at a fixed
    // point.
    for (int i = 0; i < 20; ++i) engine.Tick(0.02f);
    EXPECT_EQ(page.GetText(), "2");
    // The second page's first skin now shows where the first page's did.
    const engine::Graphic* shown = ui.Raycast(firstSkin);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Owner().Name(), "Item 7");

    engine::SceneObject& listening = menu.CreateObject("listener");
    // Kept inactive until gameEvent and the response are set, so that the listener is not enabled
    // without its event.
    listening.SetActive(false);
    auto& listener = listening.AddComponent<Quillfen::GameEvents::GameEventListener>();
    listener.gameEvent =
        &dynamic_cast<Quillfen::GameEvents::GameEvent&>(engine.Assets().Load("flow/StartLevel"));
    int started = 0;
    listener.response.AddListener([&] { ++started; });
    listening.SetActive(true);
    Tap(CentreOf(menu, "Start"));
    EXPECT_EQ(started, 1);
}

TEST_F(MenusTest, TheResultScreenShowsTheRankAndItsAnchorsFollowTheWindow) {
    engine::Scene& screen = Open("ui_level_complete");
    const engine::Vector2 at720 = CentreOf(screen, "Next level");
    EXPECT_NEAR(at720.x, 640, 0.01f);
    ui.SetScreenSize({1920, 1080});
    engine.Tick(0.02f);
    EXPECT_NEAR(CentreOf(screen, "Next level").x, 960, 0.01f);
    // The height grows from 720 to 1080, a factor of 1.5, and y must scale with it; x stays at
    // half the width, 1920 / 2 = 960.
    EXPECT_NEAR(CentreOf(screen, "Next level").y, at720.y * 1.5f, 0.01f);
    const auto* rank = screen.FindObject("Rank")->GetComponent<engine::Text>();
    EXPECT_FALSE(rank->GetText().empty());
}

TEST_F(MenusTest, TheResultScreensShowTheRankThePlayerFinishedAtNotTheLiveOne) {
    using Quillfen::Variables::IntVariable;
    auto& live = dynamic_cast<IntVariable&>(engine.Assets().Load("race/PlayerRank"));
    auto& finish = dynamic_cast<IntVariable&>(engine.Assets().Load("race/FinishRank"));
    for (const char* name : {"ui_level_complete", "ui_game_over"}) {
        // Both values are set before Open, which already runs a frame. A label bound to the live
        // rank would read "1st" here and "5th" after the later change.
        finish.value = 3;
        live.value = 1;  // the standings have moved on since the line
        engine::Scene& screen = Open(name);
        const auto& rank = *screen.FindObject("Rank")->GetComponent<engine::Text>();
        EXPECT_EQ(rank.GetText(), "3rd") << name;
        live.value = 5;
        engine.Tick(0.02f);
        EXPECT_EQ(rank.GetText(), "3rd") << name;
    }
}

}  // namespace
