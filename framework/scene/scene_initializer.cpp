/*
 * Counts the reports of a scene's authored initialisation steps and fires OnSceneInitialized once
 * enough have come in.
 */
#include "framework/scene/scene_initializer.h"

#include "engine/content/registration.h"

namespace Quillfen::SceneManager {

void SceneInitializer::InitScene() {
    // Must come before Invoke: a step may report during the call, and a later reset would lose
    // that report.
    _initializersDoneCount = 0;
    initializers.Invoke();
    // Steps added at run time do not count: only the authored ones report.
    if (initializers.AuthoredCount() > 0) return;
    OnSceneInitialized.Invoke();
}

void SceneInitializer::InitializationDone() {
    ++_initializersDoneCount;
    // With two authored steps, the second report fires the event.
    if (_initializersDoneCount >= initializers.AuthoredCount()) OnSceneInitialized.Invoke();
}

ENGINE_REGISTER_TYPE(SceneInitializer, "SceneInitializer") {
    type.Field("initializers", &SceneInitializer::initializers)
        .Field("OnSceneInitialized", &SceneInitializer::OnSceneInitialized)
        .Method("InitScene", &SceneInitializer::InitScene)
        .Method("InitializationDone", &SceneInitializer::InitializationDone);
}

}  // namespace Quillfen::SceneManager
