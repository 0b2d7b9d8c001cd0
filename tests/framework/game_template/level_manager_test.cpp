/*
 * Follows a level from loading through its start to a win or a loss, together with the menu
 * scenes, analytics calls and review requests that go with it. The fixture binds the manager to
 * shared level and menu variables and writes its events down as text, so a test can compare a
 * whole sequence. Scenes open on a later frame, hence the ticks before they are looked up. Once a
 * level has ended, further outcomes are ignored until the next start. A debug level named "None"
 * runs the flow without a level scene.
 */
#include "framework/game_template/level_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "framework/analytics/analytics_implementations.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/game_flow_fixture.h"

namespace {

using Quillfen::GameTemplate::LevelManager;
using Quillfen::References::BoolReference;
using Quillfen::References::IntReference;
using Quillfen::Variables::BoolVariable;
using Quillfen::Variables::IntVariable;
using Strings = std::vector<std::string>;

class LevelManagerTest : public testing_support::GameFlowTest {
protected:
    IntVariable& level = Variable<IntVariable>("CurrentLevel");
    // Starts as true so that a new manager's clearing of it can be observed.
    BoolVariable& menuShown = Variable<BoolVariable>("MenuShown", true);
    Strings events;

    LevelManagerTest() {
        // The store and the analytics are in place before a test creates a manager, as wins use
        // both.
        OpenStore();
        engine::SceneObject& analytics = Create("Analytics");
        Inactive<Quillfen::Analytics::AnalyticsManager>(analytics);
        analytics.AddComponent<Quillfen::Analytics::EngineAnalyticsImplementation>();
        analytics.SetActive(true);
    }

    // A manager over levels "level_a" and "level_b", with its events written down in order.
    LevelManager& Manager(bool isLevelBased = true, bool showMenuOnFirstLaunch = false,
                          bool showMenuOncePerSession = false) {
        engine::SceneObject& object = Create("Level Manager");
        LevelManager& manager = Inactive<LevelManager>(object);
        manager.availableLevels = {"level_a", "level_b"};
        manager.isLevelBased = BoolReference(isLevelBased);
        manager.showMenuOnFirstLaunch = BoolReference(showMenuOnFirstLaunch);
        manager.showMenuOncePerSession = BoolReference(showMenuOncePerSession);
        // Bound to the variable, not to a number, so a later write to its value reaches the
        // manager without new wiring. The menu flag below works the same way.
        manager.currentLevel = IntReference(engine::Ref<IntVariable>(level));
        manager.menuShown = BoolReference(engine::Ref<BoolVariable>(menuShown));
        manager.minLevelBeforeAskingForReview = IntReference(3);
        manager.minTimeBetweenReviewRequest = IntReference(3600);
        // Builds a listener that keeps the pointer to the name; the names are string literals, so
        // the pointer stays valid.
        const auto note = [this](const char* name) {
            return [this, name] { events.push_back(name); };
        };
        manager.LevelLoaded.AddListener(note("LevelLoaded"));
        manager.LevelStarted.AddListener(
            [this](int n) { events.push_back("LevelStarted " + std::to_string(n)); });
        manager.LevelOver.AddListener(note("LevelOver"));
        manager.LevelCompleted.AddListener(note("LevelCompleted"));
        manager.LevelFailed.AddListener(note("LevelFailed"));
        // Notes how many analytics calls had been delivered at this moment, which places the event
        // relative to the recording and not just among the other events.
        manager.NewLevelUnlocked.AddListener([this] {
            events.push_back("NewLevelUnlocked after " +
                             std::to_string(engineCalls.delivered.size()) + " calls");
        });
        object.SetActive(true);
        Tick();  // the analytics back ends' first frame
        return manager;
    }
};

TEST_F(LevelManagerTest, TheMenuRuleDecidesBetweenTheStartMenuAndStartingAtOnce) {
    struct Case {
        const char* what;
        bool isLevelBased, firstLaunch, oncePerSession, shownBefore, restarting;
        int level;
        bool menu;
    };
    // The first level starts at once unless the first-launch menu is on, while later levels show
    // the menu. A menu limited to once per session stays away after it was shown, and a restart of
    // the game overrides even a later level's menu.
    const Case cases[] = {
        {"first level, no first-launch menu", true, false, false, false, false, 0, false},
        {"first level, first-launch menu", true, true, false, false, false, 0, true},
        {"a later level", true, false, false, false, false, 2, true},
        {"not level based", false, false, false, false, false, 0, true},
        {"shown once this session", true, false, true, true, false, 2, false},
        {"shown before, not once per session", true, false, false, true, false, 2, true},
        {"restarting the game", true, true, false, false, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A menu left open by the previous row would make the check for an open menu succeed
        // wrongly.
        if (engine::Scene* menu = engine.Scenes().FindScene("ui_level_start"))
            engine.Scenes().UnloadNow(*menu);
        level.value = c.level;
        LevelManager& manager = Manager(c.isLevelBased, c.firstLaunch, c.oncePerSession);
        EXPECT_FALSE(menuShown.value) << "a new manager forgets the menu";
        // Has to follow the creation of the manager, which clears the flag.
        menuShown.value = c.shownBefore;
        manager.debug = true;
        manager.debugLevel = "None";  // the flow alone, without a level scene
        // Its effect must last until the restart below decides on the menu, and is used up by it.
        // Events raised here are cleared, as they are not part of the sequence under test.
        if (c.restarting) manager.RestartGame();
        events.clear();
        manager.RestartLevel();
        Tick();
        EXPECT_EQ(IsOpen("ui_level_start"), c.menu);
        const Strings expected =
            c.menu ? Strings{"LevelLoaded"}
                   : Strings{"LevelLoaded", "LevelStarted " + std::to_string(c.level)};
        EXPECT_EQ(events, expected);
        // The first level sets the flag even when no menu opens: row one ends with true, while the
        // restart at level 2 leaves it false.
        EXPECT_EQ(menuShown.value, c.menu || c.shownBefore || c.level == 0);
        EXPECT_FALSE(manager.isRestarting);
        engine::DestroyImmediate(manager.Owner());
    }
}

TEST_F(LevelManagerTest, ALevelLoadsBesideTheGameOnceAndARestartRunsTheFlowOnItAgain) {
    LevelManager& manager = Manager();
    manager.LoadLevel();
    EXPECT_TRUE(events.empty()) << "the post-load step waits for the scene";
    Tick();
    EXPECT_TRUE(IsOpen("level_a"));
    EXPECT_TRUE(IsOpen("Test")) << "additively";
    EXPECT_EQ(events, (Strings{"LevelLoaded", "LevelStarted 0"}));
    EXPECT_TRUE(manager.levelLoaded);

    // Finishing the level opens the result screen, which is the third scene in the count at the
    // end. It stays open across the restart.
    manager.LevelComplete();
    events.clear();
    manager.RestartLevel();
    EXPECT_EQ(events, (Strings{"LevelLoaded", "LevelStarted 0"})) << "at once, not reloaded";
    Tick();
    EXPECT_EQ(engine.Scenes().SceneCount(), 3) << "Test, level_a, ui_level_complete";
}

TEST_F(LevelManagerTest, PastTheEndOfTheListEachLoadDrawsALevel) {
    LevelManager& manager = Manager();
    // The list holds indices 0 and 1, so 2 is the first one past its end.
    level.value = 2;
    std::set<std::string> drawn;
    // If both levels are equally likely, twelve draws give the same one throughout in 2 of 4096
    // cases, so seeing both is all but certain.
    for (int i = 0; i < 12; ++i) {
        manager.LoadLevel();
        Tick();
        for (const char* name : {"level_a", "level_b"}) {
            if (engine::Scene* scene = engine.Scenes().FindScene(name)) {
                drawn.insert(name);
                // Unloaded so that the next pass finds just the level it has drawn.
                engine.Scenes().UnloadNow(*scene);
            }
        }
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"level_a", "level_b"}));
}

TEST_F(LevelManagerTest, AWinFiresItsEventsRecordsTheLevelOpensItsScreenAndIsFinal) {
    LevelManager& manager = Manager();
    manager.debug = true;
    manager.debugLevel = "None";
    manager.LoadLevel();
    // The recorded level is read once the win's callbacks have run.
    manager.LevelCompleted.AddListener([this] { level.value = 5; });
    events.clear();
    manager.LevelComplete();
    // The level is already won, so neither this second win nor the loss after it may add an event,
    // a call or a screen.
    manager.LevelComplete();
    manager.GameOver();
    Tick();
    // The two calls are the level start and the level completion, so the unlocking comes after the
    // win has been recorded.
    EXPECT_EQ(events, (Strings{"LevelOver", "LevelCompleted", "NewLevelUnlocked after 2 calls"}));
    EXPECT_EQ(Calls(engineCalls), (Strings{R"({"call":"levelStart","levelName":"0"})",
                                           R"({"call":"levelComplete","levelName":"5"})"}))
        << "the game start is the game manager's";
    EXPECT_TRUE(IsOpen("ui_level_complete"));
    EXPECT_FALSE(IsOpen("ui_game_over"));

    manager.StartLevel();  // the next level's start leaves the result screen to the UI
    Tick();
    EXPECT_TRUE(IsOpen("ui_level_complete"));
}

TEST_F(LevelManagerTest, ALossFiresItsEventsOpensItsScreenAndTheNextStartClosesTheMenus) {
    LevelManager& manager = Manager();
    manager.debug = true;
    manager.debugLevel = "None";
    level.value = 1;
    manager.LoadLevel();  // a later level: the start menu opens
    Tick();
    ASSERT_TRUE(IsOpen("ui_level_start"));
    // The open menu has held the level back; this call starts it and closes the menu.
    manager.StartLevel();
    events.clear();
    // Captures from the loss up to the end of the test, so the error count also covers the next
    // start, which finds no start menu to close.
    engine::CapturedLog log;
    manager.GameOver();
    manager.GameOver();
    manager.LevelComplete();
    Tick();
    EXPECT_EQ(events, (Strings{"LevelOver", "LevelFailed"}));
    EXPECT_TRUE(IsOpen("ui_game_over"));
    EXPECT_FALSE(IsOpen("ui_level_start"));
    EXPECT_EQ(Calls(engineCalls).back(), R"({"call":"gameOver"})");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Record event game_over, value: 1"));

    // A start after a loss closes the loss screen itself, whereas the screen of a win is left
    // open.
    manager.StartLevel();
    Tick();
    EXPECT_FALSE(IsOpen("ui_game_over"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "closing what is not open is silent";
}

TEST_F(LevelManagerTest, AReviewIsAskedFromTheLevelOnAndBelowItOnlyRightAfterAnother) {
    LevelManager& manager = Manager();
    manager.debug = true;
    manager.debugLevel = "None";
    auto& store = *engine::EncryptedPlayerPrefs::Find(engine);
    // Starts the level before winning it, since a second win without a new start would be ignored
    // and ask for nothing.
    const auto complete = [&](int at) {
        level.value = at;
        manager.StartLevel();
        manager.LevelComplete();
    };

    // Level 1 is under the minimum of 3. Without a request no date is stored either, so the store
    // stays without the key.
    complete(1);  // below the level, and the default date is long past
    EXPECT_EQ(reviews.requests, 0);
    EXPECT_FALSE(store.HasKey(LevelManager::kLastReviewRequestDateKey));

    complete(3);
    complete(4);
    EXPECT_EQ(reviews.requests, 2) << "from the level on, every win asks";
    const auto stored = store.GetString(LevelManager::kLastReviewRequestDateKey);
    ASSERT_TRUE(stored);
    const auto when = LevelManager::ParseDate(*stored);
    ASSERT_TRUE(when);
    // The margin allows for a slow run but is tight enough to catch a date written in one time
    // zone and read in another whole hours away.
    EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - *when), std::chrono::hours(1));

    // The limit is 3600 s and the last request was made moments ago, so the level no longer
    // matters.
    complete(1);  // below it again, but the last request is under an hour old
    EXPECT_EQ(reviews.requests, 3);
}

TEST(LevelManagerDates, AreWrittenAndReadInTheInvariantForm) {
    // Text that is read and written again must come back unchanged, because the stored date is
    // compared with the clock in a later session.
    const auto date = LevelManager::ParseDate("03/07/2024 14:05:09");
    ASSERT_TRUE(date);
    EXPECT_EQ(LevelManager::FormatDate(*date), "03/07/2024 14:05:09");
    // The time may be left out, in which case the date stands for midnight.
    EXPECT_EQ(LevelManager::FormatDate(*LevelManager::ParseDate("01/01/2000")),
              "01/01/2000 00:00:00");
    // A time is accepted only with its seconds, and the text must end there: "14:05" is too short
    // and a trailing "x" is not skipped. Failure is an empty result, which callers have to test
    // before use.
    for (const char* bad : {"", "2024-03-07", "03/07/2024 14:05", "03/07/2024 14:05:09x"})
        EXPECT_FALSE(LevelManager::ParseDate(bad)) << bad;
}

}  // namespace
