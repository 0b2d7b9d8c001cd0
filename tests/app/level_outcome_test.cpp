// Each level's own loss wiring, through the real game flow: the player's runner dying in lava or
// falling out of the world ends its level with the game-over screen, and unlocks nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/scene_components.h"
#include "engine/content/project.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "framework/game_template/game_manager.h"
#include "framework/game_template/level_manager.h"
#include "framework/scene/life_cycle_manager.h"
#include "game/runner/inputs_controller.h"
#include "game/runner/killable.h"
#include "support/temp_folder.h"

namespace {

using Quillfen::GameTemplate::GameManager;
using Quillfen::GameTemplate::LevelManager;
using Quillfen::SceneManager::LifeCycleManager;

enum class Death { Killed, FellOutOfTheWorld };

struct LevelCase {
    int level;
    const char* scene;
    Death death;
};

// Gives names such as race_killed. The test names within a suite have to be unique, so the scene
// and the death together must differ for each case.
std::string CaseName(const testing::TestParamInfo<LevelCase>& info) {
    return std::string(info.param.scene) +
           (info.param.death == Death::Killed ? "_killed" : "_fallen");
}

class LevelOutcome : public testing::TestWithParam<LevelCase> {
protected:
    // Declared before the engine and so destroyed after it: the folder is still there while the
    // engine shuts down.
    testing_support::TempFolder folder{"level-outcome"};
    engine::Engine engine;

    // The condition is tested before each tick and once more after the last, so a condition that
    // already holds costs no frame. The default of 1200 ticks of 1/60 s is 20 s of game time.
    bool FramesUntil(const std::function<bool()>& done, int most = 1200) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            engine.Tick(1.0f / 60);
        }
        return done();
    }
};

TEST_P(LevelOutcome, ThePlayersDeathEndsTheLevelWithTheGameOverScreen) {
    const LevelCase& c = GetParam();
    engine::ApplyProject(engine, engine::LoadProject(QUILLFEN_CONTENT_DIR));
    // The data folder, the input and the physics are in place before the first scene loads, so its
    // objects find them from the start. The folder is the test's own, so no stored progress gets
    // in.
    engine::DataFolder::Set(engine, folder.Path());
    engine::InputSystem::Install(engine);
    engine::PhysicsWorld::Install(engine);
    ASSERT_TRUE(engine.Scenes().LoadScene("startup"));
    quillrun::FindInGame<LifeCycleManager>(engine)->launchLogo = false;
    GameManager* game = quillrun::FindInGame<GameManager>(engine);
    game->bypassSavedLevel = true;
    // Level 1, "hills", is therefore asked for as 2.
    game->forcedLevel = c.level + 1;  // counted from 1

    // The level running, its start menu answered as a tap would.
    LevelManager* level = nullptr;
    int started = 0, lost = 0, won = 0;
    ASSERT_TRUE(FramesUntil([&] {
        // The manager appears only some frames after start-up. The listeners are added once, when
        // it is first found, and before StartLevel can be called, so the start is not missed.
        if (!level && (level = quillrun::FindInGame<LevelManager>(engine))) {
            level->LevelStarted.AddListener([&](int) { ++started; });
            level->LevelFailed.AddListener([&] { ++lost; });
            level->LevelCompleted.AddListener([&] { ++won; });
        }
        // Waits for the start menu to be loaded, and stops asking once the start has been counted.
        if (level && !started && engine.Scenes().IsLoaded(level->startSceneName))
            level->StartLevel();
        return started > 0;
    }));
    engine::Scene* scene = engine.Scenes().FindScene(c.scene);
    ASSERT_NE(scene, nullptr);
    InputsController* player = quillrun::Collect<InputsController>(*scene).front();
    // 60 ticks of 1/60 s let the race run for one second before the runner dies.
    for (int i = 0; i < 60; ++i) engine.Tick(1.0f / 60);  // under way

    Killable* killable = player->GetComponent<Killable>();
    if (c.death == Death::Killed) {
        killable->Kill();  // as lava does
    } else {
        auto* body = player->GetComponent<engine::Rigidbody>();
        engine::Vector3 at = body->Position();
        at.y = -25;  // over the edge of the world, above the fall zone
        body->MovePosition(at);
    }
    // 300 frames allow 5 s for the fall, the loss and the loading of the screen.
    EXPECT_TRUE(FramesUntil([&] { return engine.Scenes().IsLoaded("ui_game_over"); }, 300));
    EXPECT_FALSE(killable->alive);
    // Exactly one loss: a death reported twice would fail here, as would a level that is both lost
    // and won.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(won, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelOutcome,
                         testing::Values(LevelCase{0, "race", Death::Killed},
                                         LevelCase{0, "race", Death::FellOutOfTheWorld},
                                         LevelCase{1, "hills", Death::FellOutOfTheWorld},
                                         LevelCase{2, "ridge", Death::Killed},
                                         LevelCase{2, "ridge", Death::FellOutOfTheWorld}),
                         CaseName);

}  // namespace
