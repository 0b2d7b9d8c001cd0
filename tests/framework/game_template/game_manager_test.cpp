/*
 * Checks how a game manager turns a saved level number into the current and the unlocked level,
 * and how a preferences resetter, a wait for loaders and a review request behave around it. The
 * store and the two level variables belong to the fixture and outlive each manager. Tests fill the
 * store, activate a manager and tick one frame, in which it reads the saved level; settings made
 * before that frame still count. The variables, the store and the captured log then show the
 * result.
 */
#include "framework/game_template/game_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "framework/analytics/analytics_implementations.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/game_flow_fixture.h"
#include "framework/game_template/player_settings.h"

namespace {

using Quillfen::GameTemplate::GameManager;
using Quillfen::GameTemplate::MetaLoader;
using Quillfen::GameTemplate::StoreReviewListener;
using Quillfen::GameTemplate::Settings::PlayerPrefsReseter;
using Quillfen::References::BoolReference;
using Quillfen::References::IntReference;
using Quillfen::Variables::IntVariable;

class GameManagerTest : public testing_support::GameFlowTest {
protected:
    // Both variables start at -1, which no test expects, so a manager that left them untouched
    // would be noticed.
    IntVariable& current = Variable<IntVariable>("CurrentLevel", -1);
    IntVariable& unlocked = Variable<IntVariable>("MaxUnlockedLevel", -1);
    engine::EncryptedPlayerPrefs& store = OpenStore();
    engine::CapturedLog log;

    // Wires the manager while its object is inactive, then activates it. No frame has run on
    // return, so a caller can still change fields before the saved level is read.
    GameManager& Manager(bool levelBased, bool infinite, int maxLevel) {
        engine::SceneObject& object = Create("Game Manager");
        GameManager& manager = Inactive<GameManager>(object);
        manager.isLevelBased = BoolReference(levelBased);
        manager.isInfinite = BoolReference(infinite);
        manager.maxLevel = IntReference(maxLevel);
        manager.currentLevel = &current;
        manager.maxUnlockedLevel = &unlocked;
        object.SetActive(true);
        return manager;
    }

    // Yields -1 when nothing has been saved.
    int Saved() { return store.GetInt(GameManager::kCurrentLevelKey, -1); }
};

TEST_F(GameManagerTest, AFirstLaunchStartsAtLevelZeroAndRecordsTheStartOfTheGame) {
    // The analytics objects come alive before the manager, whose first frame records the start of
    // the game.
    engine::SceneObject& analytics = Create("Analytics");
    Inactive<Quillfen::Analytics::AnalyticsManager>(analytics);
    analytics.AddComponent<Quillfen::Analytics::EngineAnalyticsImplementation>();
    analytics.SetActive(true);
    Manager(true, false, 4);
    Tick();
    EXPECT_EQ(current.value, 0);
    EXPECT_EQ(unlocked.value, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Record event game_start, value: "));
    EXPECT_EQ(Calls(engineCalls), std::vector<std::string>{R"({"call":"gameStart"})"});
}

TEST_F(GameManagerTest, TheSavedLevelIsHeldToTheLastLevelAndRaisedOnEachWin) {
    struct Case {
        const char* what;
        bool levelBased, infinite;
        int saved, loaded, unlockedAfter;
    };
    // With a last level of 4, a saved 7 is cut to 4 and a win cannot raise it, while a saved 2
    // becomes 3. Without an end 7 stands and becomes 8. When the game is not level based, a win
    // leaves the 2 alone.
    const Case cases[] = {
        {"above the last level", true, false, 7, 4, 4},
        {"below it", true, false, 2, 2, 3},
        {"without an end", true, true, 7, 7, 8},
        {"not level based: stored as it is", false, false, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetInt(GameManager::kCurrentLevelKey, c.saved);
        GameManager& manager = Manager(c.levelBased, c.infinite, 4);
        Tick();
        EXPECT_EQ(unlocked.value, c.loaded);
        EXPECT_EQ(current.value, c.loaded);
        manager.UnlockNextLevel();
        EXPECT_EQ(unlocked.value, c.unlockedAfter);
        EXPECT_EQ(current.value, c.unlockedAfter);
        EXPECT_EQ(Saved(), c.unlockedAfter);
        // Two managers would write to the same variables and store, so this one goes before the
        // next row creates its own.
        engine::DestroyImmediate(manager.Owner());
    }
}

TEST_F(GameManagerTest, AForcedLevelCountsFromOneAndLeavesTheSavedProgressAlone) {
    store.SetInt(GameManager::kCurrentLevelKey, 5);
    GameManager& manager = Manager(true, false, 9);
    manager.bypassSavedLevel = true;
    // Counted from one, so level 3 sets the current index to 2. The unlocked level still comes
    // from the store.
    manager.forcedLevel = 3;
    Tick();
    EXPECT_EQ(current.value, 2);
    EXPECT_EQ(unlocked.value, 5);
    // The current level changes even though the scene request fails for want of a transition
    // manager; the wrapper keeps that failure from ending the test.
    engine::SafeCall(&manager, [&] { manager.LoadLevel(1); });  // replaying an earlier level
    EXPECT_EQ(current.value, 1);
    EXPECT_EQ(Saved(), 5);
}

TEST_F(GameManagerTest, LoadingAsksForTheGameSceneOrSaysItsNameWasNeverSet) {
    GameManager& manager = Manager(true, false, 4);
    Tick();
    // Without a transition manager the request itself fails, after the log line.
    engine::SafeCall(&manager, [&] { manager.LoadLevel(); });
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Loading level 0"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no SceneTransitionManager"));
    log.Clear();
    // The name is checked before anything else is logged or requested, hence the single entry and
    // no wrapper around the call.
    manager.gameSceneName = "None";
    manager.LoadLevel();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text,
              "gameSceneName property has not been properly set. It still has its default value.");
}

TEST_F(GameManagerTest, APendingResetHappensBeforeTheSavedLevelIsRead) {
    // This 3 must be gone by the time the manager reads it; the wrong order would leave the
    // current level at 3.
    store.SetInt(GameManager::kCurrentLevelKey, 3);
    engine::SceneObject& object = Create("Managers");
    object.SetActive(false);
    // Listed first, started second: the manager runs after the resetter.
    object.AddComponent<GameManager>();
    auto& reseter = object.AddComponent<PlayerPrefsReseter>();
    reseter.resetOnStart = true;
    auto& manager = *object.GetComponent<GameManager>();
    manager.isLevelBased = BoolReference(true);
    manager.maxLevel = IntReference(9);
    manager.currentLevel = &current;
    manager.maxUnlockedLevel = &unlocked;
    object.SetActive(true);
    Tick();
    EXPECT_EQ(current.value, 0);
    EXPECT_EQ(store.GetString(PlayerPrefsReseter::kResetVersionKey), "0");
}

TEST_F(GameManagerTest, TheMetaLoaderFiresOnceEveryLoaderHasReportedAndAtEachReportAfter) {
    engine::SceneObject& object = Create("Meta");
    MetaLoader& loader = Inactive<MetaLoader>(object);
    // Reports carry no sender, so it is their number that is compared with the two objects listed
    // here.
    loader.metaToWait = {&Create("a"), &Create("b")};
    int fired = 0;
    loader.AllMetaLoaded.AddListener([&] { ++fired; });
    object.SetActive(true);
    engine::SceneObject& second = Create("Second Meta");
    second.AddComponent<MetaLoader>();
    Tick();
    EXPECT_EQ(MetaLoader::Instance(), &loader);
    EXPECT_EQ(scene.FindObject("Second Meta"), nullptr) << "the second one destroys itself";
    loader.MetaLoaded();
    EXPECT_EQ(fired, 0);
    loader.MetaLoaded();
    EXPECT_EQ(fired, 1);
    loader.MetaLoaded();
    EXPECT_EQ(fired, 2);

    engine::SceneObject& empty = Create("Empty Meta");
    // The first loader has to give up its place as the instance, or the new one would destroy
    // itself like the second did.
    engine::DestroyImmediate(object);
    MetaLoader& none = Inactive<MetaLoader>(empty);
    // Attached while the object is inactive, because the event fires too early for a listener
    // added after activation and a frame.
    none.AllMetaLoaded.AddListener([&] { ++fired; });
    empty.SetActive(true);
    Tick();
    EXPECT_EQ(fired, 3) << "with nothing to wait for, before its first frame";
}

TEST_F(GameManagerTest, TheReviewListenerAsksFromItsLevelOn) {
    auto& listener = Create("Review").AddComponent<StoreReviewListener>();
    listener.minLevelToRequestReview = IntReference(2);
    // With a minimum of 2, level 1 does not ask while 2 and 3 do, which gives two requests.
    for (int level : {1, 2, 3}) {
        listener.currentLevel = IntReference(level);
        listener.CheckStoreReviewRequest();
    }
    EXPECT_EQ(reviews.requests, 2);
    EXPECT_FALSE(store.HasKey("last_review_request_date")) << "nothing is stored";
}

}  // namespace
