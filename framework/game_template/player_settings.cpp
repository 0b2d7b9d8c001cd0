#include "framework/game_template/player_settings.h"

#include <charconv>
#include <map>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/services/haptics.h"
#include "framework/game_template/preferences_store.h"

namespace Quillfen::GameTemplate::Settings {
namespace {

// The settings cache of an engine.
struct SettingsCache {
    std::map<std::string, bool, std::less<>> settings;
};

bool StoredSetting(engine::EngineCore& engine, std::string_view key) {
    return PreferencesStore::GetInt(engine, key, 1) == 1;
}

}  // namespace

PlayerSettings* PlayerSettings::Instance() {
    engine::EngineCore* engine = engine::EngineCore::TryCurrent();
    return engine ? engine->Services().Get<PlayerSettings>() : nullptr;
}

void PlayerSettings::OnCreate() {
    PlayerSettings* registered = GetEngine().Services().Get<PlayerSettings>();
    if (registered && registered != this) {
        engine::Destroy(Owner());
        return;
    }
    GetEngine().Services().Set<PlayerSettings>(*this);
    auto& cache = GetEngine().Services().Emplace<SettingsCache>().settings;
    cache.clear();
    for (const std::string& settingKey : settingsKeys) {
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
    return StoredSetting(engine, key);
}

void PlayerSettings::SaveSettingKey(std::string_view key, bool value) {
    engine::EngineCore& engine = engine::EngineCore::Current();
    engine.Services().Emplace<SettingsCache>().settings[std::string(key)] = value;
    PreferencesStore::SetInt(engine, key, value ? 1 : 0);
}

void BasicPlayerSetting::OnStart() {
    _state = PlayerSettings::GetSettingKey(key);
    ApplyState();
    _isInitialized = true;
    Fire();
}

void BasicPlayerSetting::Toggle() {
    _state = !_state;
    ApplyState();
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
}

void VibrationsPlayerSetting::ApplyState() {
    engine::Haptics& haptics = engine::Haptics::Of(GetEngine());
    haptics.SetHapticsActive(State());
    if (State()) haptics.LightImpact();
}

void PlayerPrefsReseter::OnStart() {
    if (resetOnStart) ResetPlayerPrefs(false);
}

void PlayerPrefsReseter::ResetPlayerPrefs(bool force) {
    if (!HasToReset() && !force) return;
    PreferencesStore::DeleteAll(GetEngine());
    PreferencesStore::SetInt(GetEngine(), kResetVersionKey, resetVersion);
}

bool PlayerPrefsReseter::HasToReset() const {
    int applied = -1;
    if (const auto text = PreferencesStore::GetString(GetEngine(), kResetVersionKey)) {
        const char* end = text->data() + text->size();
        const auto [last, error] = std::from_chars(text->data(), end, applied);
        if (error != std::errc() || last != end || text->empty()) applied = -1;
    }
    return resetVersion != applied;
}

void PlayerPrefsReseter::ResetManually() {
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
    type.Base<BasicPlayerSetting>();
}

ENGINE_REGISTER_TYPE(PlayerPrefsReseter, "PlayerPrefsReseter") {
    type.Field("resetOnStart", &PlayerPrefsReseter::resetOnStart)
        .Field("resetVersion", &PlayerPrefsReseter::resetVersion)
        .Method("ResetPlayerPrefs", &PlayerPrefsReseter::ResetPlayerPrefs)
        .Method("IncreaseResetVersion", &PlayerPrefsReseter::IncreaseResetVersion)
        .Method("ResetManually", &PlayerPrefsReseter::ResetManually);
}

}  // namespace Quillfen::GameTemplate::Settings
