/*
 * Brings the game up in order: the registered manager opens the preferences store in OnCreate,
 * then OnStart either loads a logo scene or fires Initialized. In a logo scene, Logo after its
 * timer or LogoVideo at the end of its clip asks the scene transition manager to move on to
 * firstSceneName, read from the registered life-cycle manager. Both managers must therefore be
 * registered by the time the logo ends.
 */
#include "framework/scene/life_cycle_manager.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/content/project.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "engine/services/encrypted_player_prefs.h"
#include "engine/services/player_prefs.h"
#include "engine/services/preferences_settings.h"
#include "engine/services/video_player.h"
#include "framework/scene/scene_transition_manager.h"

namespace Quillfen::SceneManager {

LifeCycleManager* LifeCycleManager::Instance() {
    engine::EngineCore* engine = engine::EngineCore::TryCurrent();
    return engine ? engine->Services().Get<LifeCycleManager>() : nullptr;
}

// Throws when no manager is registered and also when there is no current engine, since Instance
// gives null for both.
LifeCycleManager& LifeCycleManager::Required() {
    LifeCycleManager* manager = Instance();
    if (!manager) throw engine::NullReferenceError("no LifeCycleManager is registered");
    return *manager;
}

// The first instance wins: a later one destroys its whole object and returns before it registers
// or touches the preferences.
void LifeCycleManager::OnCreate() {
    if (GetEngine().Services().Get<LifeCycleManager>()) {
        engine::Destroy(Owner());
        return;
    }
    GetEngine().Services().Set<LifeCycleManager>(*this);
    OpenPreferences();
}

void LifeCycleManager::OnDestroy() {
    GetEngine().Services().Remove<LifeCycleManager>(*this);
}

// Without a store the game still runs, from its defaults, and says why nothing will be kept.
void LifeCycleManager::OpenPreferences() {
    engine::Engine& engine = engine::Engine::Of(GetEngine());
    // A store that is already open is kept, so running this again for the same engine changes
    // nothing.
    if (engine::EncryptedPlayerPrefs::Find(engine)) return;
    engine::PreferencesSettings settings;
    try {
        settings = engine::PreferencesSettings::Of(engine.Project());
    } catch (const std::exception& error) {
        engine::Log::Error(fmt::format("the preferences store cannot open: {}", error.what()),
                           this);
        return;
    }
    // Returning here leaves no store at all, so later reads through PreferencesStore give their
    // fallbacks and writes are dropped.
    if (settings.password.empty()) {
        engine::Log::Error(fmt::format("the preferences store has no password: set \"password\" "
                                       "in project.json's \"preferences\", or ${}",
                                       engine::PreferencesSettings::kPasswordVariable),
                           this);
        return;
    }
    const std::string& product = engine.Project().productName;
    // Stays empty if the data folder cannot be had. Opening still goes on with the empty path, and
    // the values are then kept in memory only.
    std::filesystem::path file;
    try {
        file = engine::DataFolder::Ensure(engine, product) / (settings.store + ".json");
    } catch (const std::exception& error) {
        engine::Log::Error(fmt::format("the preferences are kept in memory only, as there is no "
                                       "data folder: {}",
                                       error.what()),
                           this);
    }
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Open(engine, file);
    // The product name goes into the salt, so renaming the product changes what the key is derived
    // from, just as a new password does.
    const std::string salt = product + "-" + settings.password;
    try {
        engine::EncryptedPlayerPrefs::Open(engine, prefs, settings.password, salt,
                                           settings.keyDerivation);
    } catch (const std::exception& error) {
        engine::Log::Error(fmt::format("the preferences store cannot open: {}", error.what()),
                           this);
    }
}

void LifeCycleManager::OnStart() {
    if (launchLogo) {
        LaunchLogo();
    } else {
        Initialized.Invoke();
    }
}

void LifeCycleManager::LaunchLogo() {
    // Stays null for a company value outside the enum, such as 2, so the check after the switch
    // throws instead of handing null to LoadScene.
    const char* scene = nullptr;
    switch (company) {
        case Logos::Quillfen:
            scene = QUILLFEN_LOGO_SCENE;
            break;
        case Logos::Marrowby:
            scene = MARROWBY_LOGO_SCENE;
            break;
    }
    if (!scene) {
        throw std::out_of_range(fmt::format("company {} is not a logo", static_cast<int>(company)));
    }
    // This load goes round the scene transition manager, which ignores a loaded scene that none of
    // its covers is waiting for.
    engine::Engine::Of(GetEngine()).Scenes().LoadScene(scene, engine::LoadSceneMode::Single);
}

void LifeCycleManager::LoadFirstScene() {
    SceneTransitionManager::Required().LaunchTransitionTo(firstSceneName);
}

void Logo::OnUpdate() {
    _logoTimeCounter += engine::Time::DeltaTime();
    // With a duration of 2 and frames of 0.5 seconds, the counter reaches 2.0 on the fourth update
    // and the change is launched. Updates can go on while the cover plays, so without _logoEnded
    // each later one would launch another transition.
    if (_logoTimeCounter >= logoDuration && !_logoEnded) {
        SceneTransitionManager::Required().LaunchTransitionTo(
            LifeCycleManager::Required().firstSceneName);
        _logoEnded = true;
    }
}

void LogoVideo::OnCreate() {
    _videoPlayer = GetComponent<engine::VideoPlayer>();
    if (!_videoPlayer) throw engine::NullReferenceError("LogoVideo needs a VideoPlayer beside it");
    // Captures nothing and looks both managers up when the clip ends, so neither has to exist yet
    // when this component is created.
    _videoPlayer->loopPointReached.AddListener([](engine::VideoPlayer*) {
        SceneTransitionManager::Required().LaunchTransitionTo(
            LifeCycleManager::Required().firstSceneName);
    });
}

ENGINE_REGISTER_ENUM(LifeCycleManager::Logos, "LifeCycleManager.Logos",
                     {{"Marrowby", LifeCycleManager::Logos::Marrowby},
                      {"Quillfen", LifeCycleManager::Logos::Quillfen}});

ENGINE_REGISTER_TYPE(LifeCycleManager, "LifeCycleManager") {
    type.Field("firstSceneName", &LifeCycleManager::firstSceneName)
        .Field("launchLogo", &LifeCycleManager::launchLogo)
        .Field("company", &LifeCycleManager::company)
        .Field("Initialized", &LifeCycleManager::Initialized)
        .Method("LoadFirstScene", &LifeCycleManager::LoadFirstScene);
}

ENGINE_REGISTER_TYPE(Logo, "Logo") {
    type.Field("logoDuration", &Logo::logoDuration);
}

ENGINE_REGISTER_TYPE(LogoVideo, "LogoVideo") {}

}  // namespace Quillfen::SceneManager
