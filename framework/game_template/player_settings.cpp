/*
 * Keeps on/off player settings in the preferences store, with an in-memory cache in front, and
 * applies them through toggles. PlayerSettings fills the cache for its listed keys; reads try the
 * cache before the store, and saves write both. Toggles enter a per-engine list, which lets a
 * button find the live one for its key. A separate component wipes the store when its reset
 * version differs from the one recorded there.
 */
#include "framework/game_template/player_settings.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/services/haptics.h"
#include "engine/ui/text.h"
#include "framework/game_template/preferences_store.h"

namespace Quillfen::GameTemplate::Settings {
namespace {

// The settings cache of an engine.
struct SettingsCache {
    // The transparent comparator lets a string_view key be looked up without building a string.
    std::map<std::string, bool, std::less<>> settings;
};

// The engine's live toggles, in the order they were made.
struct SettingToggles {
    // These are plain pointers that own nothing, so a toggle has to take itself out when it is
    // destroyed.
    std::vector<BasicPlayerSetting*> toggles;
};

bool StoredSetting(engine::EngineCore& engine, std::string_view key) {
    // A setting that was never saved reads as 1 and so starts on. A stored value other than 1
    // means off.
    return PreferencesStore::GetInt(engine, key, 1) == 1;
}

}  // namespace

PlayerSettings* PlayerSettings::Instance() {
    engine::EngineCore* engine = engine::EngineCore::TryCurrent();
    return engine ? engine->Services().Get<PlayerSettings>() : nullptr;
}

void PlayerSettings::OnCreate() {
    PlayerSettings* registered = GetEngine().Services().Get<PlayerSettings>();
    // A duplicate leaves before the cache is touched, so settings already loaded stay as they are.
    if (registered && registered != this) {
        engine::Destroy(Owner());
        return;
    }
    GetEngine().Services().Set<PlayerSettings>(*this);
    auto& cache = GetEngine().Services().Emplace<SettingsCache>().settings;
    cache.clear();
    for (const std::string& settingKey : settingsKeys) {
        // A key listed twice is read from the store once.
        if (!cache.count(settingKey)) cache[settingKey] = StoredSetting(GetEngine(), settingKey);
    }
}

void PlayerSettings::OnDestroy() {
    GetEngine().Services().Remove<PlayerSettings>(*this);
}

bool PlayerSettings::GetSettingKey(std::string_view key) {
    engine::EngineCore& engine = engine::EngineCore::Current();
    if (const auto* cache = engine.Services().Get<SettingsCache>()) {
        if (const auto it = cache->settings.find(key); it != cache->settings.end())
            return it->second;
    }
    // A key outside the cache is read from the store at each call, as the result is not cached
    // here; saving the key is what adds it.
    return StoredSetting(engine, key);
}

void PlayerSettings::SaveSettingKey(std::string_view key, bool value) {
    engine::EngineCore& engine = engine::EngineCore::Current();
    // Cache and store are written together. If only the store changed, a cached key would go on
    // returning its old value.
    engine.Services().Emplace<SettingsCache>().settings[std::string(key)] = value;
    PreferencesStore::SetInt(engine, key, value ? 1 : 0);
}

void BasicPlayerSetting::OnCreate() {
    // The hook runs before the toggle joins the list. A duplicate that asks for its own
    // destruction in the hook still joins, and leaves again in OnDestroy.
    OnAwake();
    GetEngine().Services().Emplace<SettingToggles>().toggles.push_back(this);
}

void BasicPlayerSetting::OnDestroy() {
    if (auto* registry = GetEngine().Services().Get<SettingToggles>())
        std::erase(registry->toggles, this);
}

BasicPlayerSetting* BasicPlayerSetting::Find(std::string_view key) {
    engine::EngineCore* engine = engine::EngineCore::TryCurrent();
    const auto* registry = engine ? engine->Services().Get<SettingToggles>() : nullptr;
    if (!registry) return nullptr;
    // When several toggles share a key, the one made first is found.
    const auto it =
        std::find_if(registry->toggles.begin(), registry->toggles.end(),
                     [key](const BasicPlayerSetting* toggle) { return toggle->key == key; });
    return it == registry->toggles.end() ? nullptr : *it;
}

void BasicPlayerSetting::OnStart() {
    // Starting applies the saved state and fires the matching event, so listeners are brought in
    // line without a user action. Nothing is saved, since nothing changed.
    _state = PlayerSettings::GetSettingKey(key);
    ApplyState();
    _isInitialized = true;
    Fire();
}

void BasicPlayerSetting::Toggle() {
    _state = !_state;
    ApplyState();
    // Saved before the event fires, so a listener that reads the setting gets the new value.
    PlayerSettings::SaveSettingKey(key, _state);
    Fire();
}

void BasicPlayerSetting::Fire() {
    if (_state) {
        Activated.Invoke();
    } else {
        Deactivated.Invoke();
    }
}

VibrationsPlayerSetting* VibrationsPlayerSetting::Instance() {
    engine::EngineCore* engine = engine::EngineCore::TryCurrent();
    return engine ? engine->Services().Get<VibrationsPlayerSetting>() : nullptr;
}

void VibrationsPlayerSetting::OnAwake() {
    VibrationsPlayerSetting* registered = GetEngine().Services().Get<VibrationsPlayerSetting>();
    if (registered && registered != this) {
        engine::Destroy(Owner());
        return;
    }
    GetEngine().Services().Set<VibrationsPlayerSetting>(*this);
    _isInitialized = false;
}

void VibrationsPlayerSetting::OnDestroy() {
    GetEngine().Services().Remove<VibrationsPlayerSetting>(*this);
    // This override replaces the base method, so the base has to be called explicitly. Without it
    // the list would keep a pointer to a destroyed toggle, which Find would then read.
    BasicPlayerSetting::OnDestroy();
}

void SettingToggleButton::Toggle() {
    // Going through a live toggle also applies the setting and fires its events. With none alive
    // only the saved value flips, and a toggle started later picks it up.
    if (BasicPlayerSetting* toggle = BasicPlayerSetting::Find(key)) {
        toggle->Toggle();
    } else {
        PlayerSettings::SaveSettingKey(key, !PlayerSettings::GetSettingKey(key));
    }
    ShowState();
}

// Reads the saved setting, so Toggle calls it after the change. The label is optional.
void SettingToggleButton::ShowState() {
    if (engine::Text* text = label.Get())
        text->SetText(PlayerSettings::GetSettingKey(key) ? onText : offText);
}

void VibrationsPlayerSetting::ApplyState() {
    engine::Haptics& haptics = engine::Haptics::Of(GetEngine());
    // Haptics are switched before the impact, so that turning them on can be felt. Since starting
    // also applies the state, the impact is requested then too.
    haptics.SetHapticsActive(State());
    if (State()) haptics.LightImpact();
}

void PlayerPrefsReseter::OnStart() {
    if (resetOnStart) ResetPlayerPrefs(false);
}

void PlayerPrefsReseter::ResetPlayerPrefs(bool force) {
    if (!HasToReset() && !force) return;
    PreferencesStore::DeleteAll(GetEngine());
    // The version has to be written after the wipe, which would erase it too; without it, each
    // later start would reset again.
    PreferencesStore::SetInt(GetEngine(), kResetVersionKey, resetVersion);
}

bool PlayerPrefsReseter::HasToReset() const {
    // An absent or malformed version counts as -1. The whole text must be a number: "12abc" parses
    // as 12 but leaves characters over, so it is rejected. With resetVersion 3, a stored "3" means
    // no reset, while "2" or "4" means one.
    int applied = -1;
    if (const auto text = PreferencesStore::GetString(GetEngine(), kResetVersionKey)) {
        const char* end = text->data() + text->size();
        const auto [last, error] = std::from_chars(text->data(), end, applied);
        if (error != std::errc() || last != end || text->empty()) applied = -1;
    }
    return resetVersion != applied;
}

void PlayerPrefsReseter::ResetManually() {
    // Forcing skips the version comparison, so this wipes the store even when the current version
    // is already recorded.
    ResetPlayerPrefs(true);
    engine::Log::Info("<color=#00aa00ff>Player Prefs Reseted!</color>", this);
}

ENGINE_REGISTER_TYPE(PlayerSettings, "PlayerSettings") {
    type.Field("settingsKeys", &PlayerSettings::settingsKeys);
}

ENGINE_REGISTER_TYPE(BasicPlayerSetting, "BasicPlayerSetting") {
    type.Field("key", &BasicPlayerSetting::key)
        .Field("Activated", &BasicPlayerSetting::Activated)
        .Field("Deactivated", &BasicPlayerSetting::Deactivated)
        .Method("Toggle", &BasicPlayerSetting::Toggle);
}

ENGINE_REGISTER_TYPE(VibrationsPlayerSetting, "VibrationsPlayerSetting") {
    // Names the base type so that its registered key, events and Toggle need not be repeated here.
    type.Base<BasicPlayerSetting>();
}

ENGINE_REGISTER_TYPE(SettingToggleButton, "SettingToggleButton") {
    type.Field("key", &SettingToggleButton::key)
        .Field("label", &SettingToggleButton::label)
        .Field("onText", &SettingToggleButton::onText)
        .Field("offText", &SettingToggleButton::offText)
        .Method("Toggle", &SettingToggleButton::Toggle);
}

ENGINE_REGISTER_TYPE(PlayerPrefsReseter, "PlayerPrefsReseter") {
    type.Field("resetOnStart", &PlayerPrefsReseter::resetOnStart)
        .Field("resetVersion", &PlayerPrefsReseter::resetVersion)
        .Method("ResetPlayerPrefs", &PlayerPrefsReseter::ResetPlayerPrefs)
        .Method("IncreaseResetVersion", &PlayerPrefsReseter::IncreaseResetVersion)
        .Method("ResetManually", &PlayerPrefsReseter::ResetManually);
}

}  // namespace Quillfen::GameTemplate::Settings
