/*
 * Checks on-off settings kept as the integers 1 and 0 in the encrypted store, and the tools around
 * them: a toggle that drives the haptics, a cache of listed keys, a versioned wipe and a menu
 * button. The fixture opens the store first; most components are then built on inactive objects,
 * given their fields and listeners, and activated. Start-up work that waits for a frame is run
 * with Tick. Results are read back from the store, the recorded haptics calls, the events and the
 * button's label.
 */
#include "framework/game_template/player_settings.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "framework/game_flow_fixture.h"
#include "framework/game_template/game_manager.h"

namespace {

using Quillfen::GameTemplate::Settings::PlayerPrefsReseter;
using Quillfen::GameTemplate::Settings::PlayerSettings;
using Quillfen::GameTemplate::Settings::SettingToggleButton;
using Quillfen::GameTemplate::Settings::VibrationsPlayerSetting;
using Strings = std::vector<std::string>;

class PlayerSettingsTest : public testing_support::GameFlowTest {
protected:
    // Member initialisers run before the test body, so the store is open before a component asks
    // for it.
    engine::EncryptedPlayerPrefs& store = OpenStore();
    Strings events;

    // Attaches both listeners while the object is still inactive, so an event fired during
    // activation or start-up is recorded too.
    VibrationsPlayerSetting& Vibrations() {
        engine::SceneObject& object = Create("Vibrations");
        auto& setting = Inactive<VibrationsPlayerSetting>(object);
        setting.Activated.AddListener([this] { events.push_back("Activated"); });
        setting.Deactivated.AddListener([this] { events.push_back("Deactivated"); });
        object.SetActive(true);
        return setting;
    }
};

TEST_F(PlayerSettingsTest, OnAFirstLaunchVibrationsAreOnWithOnePulseBeforeTheFirstFrame) {
    VibrationsPlayerSetting& setting = Vibrations();
    EXPECT_EQ(setting.key, "vibrations");
    // Activation alone does not initialise the setting; that has happened by the end of the first
    // Tick.
    EXPECT_FALSE(setting.IsInitialized());
    Tick();
    EXPECT_TRUE(setting.IsInitialized());
    EXPECT_TRUE(setting.State());
    EXPECT_EQ(haptics.calls, (Strings{"on", "light impact"}));
    EXPECT_EQ(events, Strings{"Activated"});
    EXPECT_EQ(VibrationsPlayerSetting::Instance(), &setting);
}

TEST_F(PlayerSettingsTest, TogglingTwiceStoresEachStateAndFiresItsEvent) {
    VibrationsPlayerSetting& setting = Vibrations();
    Tick();
    // Start-up already recorded an "on", a pulse and an "Activated"; they are dropped so that the
    // lists below hold the two toggles alone.
    haptics.calls.clear();
    events.clear();
    setting.Toggle();
    EXPECT_EQ(store.GetInt("vibrations", -1), 0);
    setting.Toggle();
    EXPECT_EQ(store.GetInt("vibrations", -1), 1);
    EXPECT_EQ(events, (Strings{"Deactivated", "Activated"}));
    EXPECT_EQ(haptics.calls, (Strings{"off", "on", "light impact"}));
}

TEST_F(PlayerSettingsTest, TheCacheHoldsTheListedKeysAndOtherKeysComeFromTheStore) {
    store.SetInt("music", 0);
    store.SetInt("sound", 7);  // anything but 1 is off
    engine::SceneObject& object = Create("Settings");
    auto& settings = Inactive<PlayerSettings>(object);
    // "music" is listed twice to show that a duplicate key does no harm, and "missing" has no
    // stored value, so it reads as on.
    settings.settingsKeys = {"music", "sound", "music", "missing"};
    object.SetActive(true);
    EXPECT_EQ(PlayerSettings::Instance(), &settings);
    EXPECT_FALSE(PlayerSettings::GetSettingKey("music"));
    EXPECT_FALSE(PlayerSettings::GetSettingKey("sound"));
    EXPECT_TRUE(PlayerSettings::GetSettingKey("missing"));

    store.SetInt("music", 1);  // behind the cache's back
    store.SetInt("hints", 0);
    EXPECT_FALSE(PlayerSettings::GetSettingKey("music")) << "cached";
    EXPECT_FALSE(PlayerSettings::GetSettingKey("hints")) << "not listed: read from the store";
    // Saving through PlayerSettings also renews the cached value, which a direct write to the
    // store does not.
    PlayerSettings::SaveSettingKey("music", true);
    EXPECT_TRUE(PlayerSettings::GetSettingKey("music"));
    EXPECT_EQ(store.GetInt("music", -1), 1);
}

TEST_F(PlayerSettingsTest, AResetWipesTheStoreOncePerResetVersion) {
    // Three launches: a first one with version 0, a second with the same, a third with version 1.
    const auto launch = [&](int version) {
        engine::SceneObject& object = Create("Reseter");
        auto& reseter = Inactive<PlayerPrefsReseter>(object);
        reseter.resetOnStart = true;
        reseter.resetVersion = version;
        object.SetActive(true);
        Tick();
        // Each launch gets a fresh component while the store carries over, as it would between
        // real runs.
        engine::DestroyImmediate(object);
    };
    store.SetInt(Quillfen::GameTemplate::GameManager::kCurrentLevelKey, 4);
    store.SetString("last_review_request_date", "03/07/2024 14:05:09");
    // No version is stored yet, so even version 0 wipes, and then records itself as "0".
    launch(0);
    EXPECT_FALSE(store.HasKey("current_level"));
    EXPECT_FALSE(store.HasKey("last_review_request_date"));
    EXPECT_EQ(store.GetString(PlayerPrefsReseter::kResetVersionKey), "0");

    store.SetInt("current_level", 2);
    launch(0);
    EXPECT_EQ(store.GetInt("current_level", -1), 2) << "the same version does not wipe again";
    launch(1);
    EXPECT_FALSE(store.HasKey("current_level"));
    EXPECT_EQ(store.GetString(PlayerPrefsReseter::kResetVersionKey), "1");

    store.SetString(PlayerPrefsReseter::kResetVersionKey, "one");  // unreadable: counts as -1
    store.SetInt("current_level", 2);
    launch(1);
    EXPECT_FALSE(store.HasKey("current_level"));
}

TEST_F(PlayerSettingsTest, AManualResetWipesWhateverTheVersionAndSaysSoInGreen) {
    store.SetInt(PlayerPrefsReseter::kResetVersionKey, 0);
    store.SetInt("current_level", 2);
    auto& reseter = Create("Reseter").AddComponent<PlayerPrefsReseter>();
    reseter.IncreaseResetVersion();
    EXPECT_EQ(reseter.resetVersion, 1);
    engine::CapturedLog log;
    reseter.ResetManually();
    EXPECT_FALSE(store.HasKey("current_level"));
    // The new version has to be in the store after the wipe, which takes the other keys away.
    EXPECT_EQ(store.GetInt(PlayerPrefsReseter::kResetVersionKey, -1), 1);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Info, "<color=#00aa00ff>Player Prefs Reseted!</color>"));
}

TEST_F(PlayerSettingsTest, AMenusSettingButtonFlipsTheLiveToggleElseTheStoreAndShowsTheState) {
    engine::SceneObject& buttonObject = Create("Vibration Button");
    auto& label = buttonObject.AddComponent<engine::Text>();
    auto& button = Inactive<SettingToggleButton>(buttonObject);
    button.key = "vibrations";
    button.label = &label;
    buttonObject.SetActive(true);
    Tick();
    EXPECT_EQ(label.text, "On") << "no toggle alive: the store's default";

    button.Toggle();  // no toggle alive yet: only the store changes
    EXPECT_EQ(store.GetInt("vibrations", -1), 0);
    EXPECT_EQ(label.text, "Off");
    EXPECT_TRUE(haptics.calls.empty());

    // The stored 0 wins over the default of on when the toggle starts late.
    VibrationsPlayerSetting& setting = Vibrations();
    Tick();
    EXPECT_FALSE(setting.State());
    haptics.calls.clear();
    button.Toggle();  // now through the toggle, which switches the haptics on
    EXPECT_TRUE(setting.State());
    EXPECT_EQ(store.GetInt("vibrations", -1), 1);
    EXPECT_EQ(label.text, "On");
    EXPECT_EQ(haptics.calls, (Strings{"on", "light impact"}));

    // A destroyed toggle has to leave the lookup, or the button would reach for a dead object
    // instead of falling back to the store.
    engine::DestroyImmediate(setting.Owner());
    EXPECT_EQ(Quillfen::GameTemplate::Settings::BasicPlayerSetting::Find("vibrations"), nullptr);
}

}  // namespace
