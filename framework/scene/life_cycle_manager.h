#pragma once

#include <string>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"

namespace engine {
class VideoPlayer;
}

namespace Quillfen::SceneManager {

// The first thing that runs: in the first scene, it becomes the single instance, opens the
// encrypted preferences store, and before its first frame either shows a studio logo scene
// (which leads on to firstSceneName) or fires Initialized. It must sit on an object that
// persists across scene changes, since the logo scene replaces its own.
//
// The store's password is project.json's "preferences.password" (or
// $QUILLFEN_PREFERENCES_PASSWORD), and its salt the product's name, a hyphen and the password.
class LifeCycleManager : public engine::Component {
public:
    enum class Logos { Marrowby = 0, Quillfen = 1 };

    static constexpr const char* MARROWBY_LOGO_SCENE = "Logo";
    static constexpr const char* QUILLFEN_LOGO_SCENE = "Logo Quillfen";

    std::string firstSceneName;
    bool launchLogo = true;
    Logos company = Logos::Marrowby;
    engine::BindableEvent<> Initialized;

    static LifeCycleManager* Instance();
    static LifeCycleManager& Required();

    // Changes to firstSceneName through the default transition.
    void LoadFirstScene();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OpenPreferences();
    void LaunchLogo();
};

// An image logo, shown for logoDuration seconds of game time before the game moves on.
class Logo : public engine::Component {
public:
    float logoDuration = 2.0f;

    void OnUpdate() override;

private:
    float _logoTimeCounter = 0;
    bool _logoEnded = false;
};

// A logo video, played to its end before the game moves on; beside the video player.
class LogoVideo : public engine::Component {
public:
    void OnCreate() override;

private:
    engine::VideoPlayer* _videoPlayer = nullptr;
};

}  // namespace Quillfen::SceneManager
