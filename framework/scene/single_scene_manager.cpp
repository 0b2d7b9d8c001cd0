/*
 * Turns two calls without arguments, which content can bind by name, into an asynchronous load and
 * unload of the scene named in an authored field.
 */
#include "framework/scene/single_scene_manager.h"

#include "engine/content/registration.h"
#include "engine/runtime/engine.h"

namespace Quillfen::SceneManager {

void SingleSceneManager::Open() {
    engine::Engine::Of(GetEngine()).Scenes().LoadSceneAsync(sceneName, loadSceneMode);
}

void SingleSceneManager::Close() {
    engine::SceneManager& scenes = engine::Engine::Of(GetEngine()).Scenes();
    // The scene manager is asked at the moment of closing, so a scene that something else loaded
    // under this name is unloaded too.
    if (scenes.IsLoaded(sceneName)) scenes.UnloadSceneAsync(sceneName);
}

ENGINE_REGISTER_ENUM(engine::LoadSceneMode, "LoadSceneMode",
                     {{"Single", engine::LoadSceneMode::Single},
                      {"Additive", engine::LoadSceneMode::Additive}});

ENGINE_REGISTER_TYPE(SingleSceneManager, "SingleSceneManager") {
    type.Field("sceneName", &SingleSceneManager::sceneName)
        .Field("loadSceneMode", &SingleSceneManager::loadSceneMode)
        .Method("Open", &SingleSceneManager::Open)
        .Method("Close", &SingleSceneManager::Close);
}

}  // namespace Quillfen::SceneManager
