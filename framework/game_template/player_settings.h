#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace Quillfen::GameTemplate::Settings {

// The player's on/off settings, one key of the preferences store each (1 on, 0 off, on when
// absent), cached per engine: the cache is made anew each time a PlayerSettings registers.
class PlayerSettings : public engine::Component {
public:
    std::vector<std::string> settingsKeys;

    // The engine's registered instance, or null.
    static PlayerSettings* Instance();

    // Usable before any instance exists: a key that is not cached is read from the store each
    // time, and not cached.
    static bool GetSettingKey(std::string_view key);
    static void SaveSettingKey(std::string_view key, bool value);

    void OnCreate() override;
    void OnDestroy() override;
};

// One on/off setting, read before its first frame and flipped by a settings button.
class BasicPlayerSetting : public engine::Component {
public:
    std::string key;
    engine::BindableEvent<> Activated;
    engine::BindableEvent<> Deactivated;

    bool State() const { return _state; }
    bool IsInitialized() const { return _isInitialized; }

    void Toggle();

    // The engine's toggle for a key, the first made of those alive, or null: lets a settings
    // button in a menu scene reach a toggle that lives with the managers.
    static BasicPlayerSetting* Find(std::string_view key);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

protected:
    virtual void OnAwake() { _isInitialized = false; }
    virtual void ApplyState() {}
    void Fire();

private:
    bool _state = false;

protected:
    bool _isInitialized = false;
};

// The vibration toggle: switches the haptics service, with one light pulse when it turns on.
class VibrationsPlayerSetting : public BasicPlayerSetting {
public:
    VibrationsPlayerSetting() { key = "vibrations"; }

    static VibrationsPlayerSetting* Instance();

    void OnDestroy() override;

protected:
    void OnAwake() override;
    void ApplyState() override;
};

// A settings button: flips the setting of its key, through that key's toggle when one is alive
// (so its effect applies), else straight in the store, and shows the state on its label.
class SettingToggleButton : public engine::Component {
public:
    std::string key;
    engine::Ref<engine::Text> label;
    std::string onText = "On";
    std::string offText = "Off";

    void Toggle();
    void OnStart() override { ShowState(); }

private:
    void ShowState();
};

// Wipes the whole preferences store once whenever the game ships with a new reset version.
class PlayerPrefsReseter : public engine::Component {
public:
    static constexpr const char* kResetVersionKey = "reset_version";

    bool resetOnStart = false;
    int resetVersion = 0;

    void OnStart() override;
    void ResetPlayerPrefs(bool force);

    // Authoring commands.
    void IncreaseResetVersion() { ++resetVersion; }
    void ResetManually();

private:
    bool HasToReset() const;
};

}  // namespace Quillfen::GameTemplate::Settings
