#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/asset_database.h"
#include "engine/core/log.h"
#include "engine/services/encrypted_player_prefs.h"
#include "engine/services/video_player.h"
#include "framework/common/dont_destroy_on_load.h"
#include "framework/game_flow_fixture.h"
#include "framework/scene/life_cycle_manager.h"
#include "framework/scene/scene_transition_manager.h"

namespace {

using Quillfen::SceneManager::LifeCycleManager;
using Quillfen::SceneManager::LogoVideo;
using Quillfen::SceneManager::SceneTransitionManager;
using Quillfen::SceneManager::Transitions::Transition;

// The start-up objects of a first scene, kept across loads: the life-cycle manager, leading to
// the scene "first", and the transition manager with the fixture's cover.
class LifeCycleTest : public testing_support::GameFlowTest {
protected:
    std::vector<std::int64_t> initialized;

    LifeCycleManager& StartUp(bool launchLogo,
                              LifeCycleManager::Logos company = LifeCycleManager::Logos::Marrowby) {
        engine::SceneObject& object = Create("Managers");
        object.SetActive(false);
        object.AddComponent<Quillfen::CommonTools::DontDestroyOnLoad>();
        auto& lifeCycle = object.AddComponent<LifeCycleManager>();
        lifeCycle.firstSceneName = "first";
        lifeCycle.launchLogo = launchLogo;
        lifeCycle.company = company;
        lifeCycle.Initialized.AddListener(
            [this] { initialized.push_back(engine.GetClock().frameCount); });
        auto& transitions = object.AddComponent<SceneTransitionManager>();
        transitions.defaultTransition =
            engine.Assets().LoadTemplate("transitions/Cover").GetComponent<Transition>();
        object.SetActive(true);
        return lifeCycle;
    }

    SceneTransitionManager& Transitions() { return *SceneTransitionManager::Instance(); }

    // The frame on which a transition is first requested, at most `limit` frames of `frame`.
    int TransitionRequestedOn(float frame, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Tick(frame);
            if (Transitions().IsInTransition())
                return static_cast<int>(engine.GetClock().frameCount);
        }
        return -1;
    }
};

TEST_F(LifeCycleTest, AtCreationItOpensTheStoreAndWithoutALogoReportsStartUpBeforeTheFirstFrame) {
    LifeCycleManager& lifeCycle = StartUp(false);
    EXPECT_EQ(LifeCycleManager::Instance(), &lifeCycle);
    ASSERT_NE(engine::EncryptedPlayerPrefs::Find(engine), nullptr);
    EXPECT_TRUE(initialized.empty());
    Tick();
    EXPECT_EQ(initialized, std::vector<std::int64_t>{1});
    EXPECT_FALSE(IsOpen("Logo"));
    EXPECT_TRUE(IsOpen("Test"));

    // The store is the data folder's, under the fixture's password and the product's salt.
    engine::EncryptedPlayerPrefs::Find(engine)->SetInt("current_level", 2);
    ASSERT_TRUE(engine::PlayerPrefs::Find(engine)->Flush());
    engine::PlayerPrefs prefs(data / "preferences.json");
    engine::EncryptedPlayerPrefs again(prefs, "fl0wFixture#pwd", "Flow Fixture-fl0wFixture#pwd",
                                       engine::KeyDerivation::Minimum);
    EXPECT_EQ(again.GetInt("current_level", 0), 2);
}

TEST_F(LifeCycleTest, TheImageLogoLeadsOnOnTheFirstFrameThatReachesItsDurationAndOnlyOnce) {
    StartUp(true);
    Tick(0.25f);
    EXPECT_TRUE(IsOpen("Logo")) << "at once, in place of the first scene";
    EXPECT_FALSE(IsOpen("Test"));
    EXPECT_TRUE(initialized.empty()) << "the logo leads on itself";
    // The logo counts from its first frame, the second: eight frames of a quarter second make
    // its two seconds on the ninth.
    EXPECT_EQ(TransitionRequestedOn(0.25f, 20), 9);
    EXPECT_EQ(Transitions().LoadingSceneName(), "first");
    // Every later frame of the logo, and after it: no second transition starts.
    int started = 0;
    for (int i = 0; i < 12; ++i) {
        const bool before = Transitions().IsInTransition();
        Tick(0.25f);
        started += !before && Transitions().IsInTransition();
    }
    EXPECT_EQ(started, 0) << "one transition only";
    EXPECT_TRUE(IsOpen("first"));
    EXPECT_FALSE(IsOpen("Logo"));
}

TEST_F(LifeCycleTest, TheVideoLogoLeadsOnAtTheClipsRealEnd) {
    StartUp(false);
    engine::SceneObject& logo = Create("Video Logo");
    logo.SetActive(false);
    auto& player = logo.AddComponent<engine::VideoPlayer>();
    const char* content = std::getenv("QUILLFEN_CONTENT_DIR");
    const std::filesystem::path clip =
        (content && *content ? std::filesystem::path(content)
                             : std::filesystem::path(__FILE__).parent_path() / "../../../content") /
        "assets/videos/quillfen_logo.webm";
    player.clip =
        &static_cast<engine::VideoClip&>(engine.Assets().Adopt(engine::VideoClip::Probe(clip), ""));
    logo.AddComponent<LogoVideo>();
    logo.SetActive(true);
    // Three seconds of clip at 60 frames a second: the 180th frame of the video reaches its end.
    EXPECT_EQ(TransitionRequestedOn(1.0f / 60.0f, 400), 180);
    EXPECT_EQ(Transitions().LoadingSceneName(), "first");
}

TEST_F(LifeCycleTest, ASecondManagerGoesAndACompanyWithoutALogoFails) {
    LifeCycleManager& first = StartUp(false);
    // A second one, as a first scene opened again brings: it goes before it can show a logo.
    engine::SceneObject& second = Create("Second");
    second.AddComponent<LifeCycleManager>().launchLogo = true;
    Tick();
    EXPECT_EQ(scene.FindObject("Second"), nullptr);
    EXPECT_EQ(LifeCycleManager::Instance(), &first);
    EXPECT_FALSE(IsOpen("Logo"));

    first.company = static_cast<LifeCycleManager::Logos>(7);
    first.launchLogo = true;
    EXPECT_THROW(first.OnStart(), std::out_of_range);
    EXPECT_TRUE(IsOpen("Test")) << "no logo is shown";
}

}  // namespace
