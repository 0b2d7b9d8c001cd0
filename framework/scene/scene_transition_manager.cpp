/*
 * Changes scenes behind a cover, an instance of a Transition. A launch creates the cover and
 * records it in _running; the end of its enter phase starts the asynchronous load, and the
 * sceneLoaded event leads to the scene's initializer, if one is found, and then to the cover's
 * release. The end of its exit phase removes the record and destroys the cover. Several covers can
 * be alive at once, so each step finds its own record, while _currentTransition, _isInTransition
 * and _loadingSceneName describe the latest cover.
 */
#include "framework/scene/scene_transition_manager.h"

#include <algorithm>

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/scene/instantiate.h"
#include "framework/scene/scene_initializer.h"

namespace Quillfen::SceneManager {

using Transitions::Transition;

namespace {

engine::SceneManager& Scenes(engine::Component& component) {
    return engine::Engine::Of(component.GetEngine()).Scenes();
}

}  // namespace

SceneTransitionManager* SceneTransitionManager::Instance() {
    engine::EngineCore* engine = engine::EngineCore::TryCurrent();
    return engine ? engine->Services().Get<SceneTransitionManager>() : nullptr;
}

SceneTransitionManager& SceneTransitionManager::Required() {
    SceneTransitionManager* manager = Instance();
    if (!manager) throw engine::NullReferenceError("no SceneTransitionManager is registered");
    return *manager;
}

// A duplicate destroys its object before it registers or subscribes, so only the registered
// manager reacts to loaded scenes.
void SceneTransitionManager::OnCreate() {
    if (GetEngine().Services().Get<SceneTransitionManager>()) {
        engine::Destroy(Owner());
        return;
    }
    GetEngine().Services().Set<SceneTransitionManager>(*this);
    // The listener holds a Ref and not a bare this, so a call that comes after the manager is gone
    // does nothing.
    _sceneLoadedListener =
        Scenes(*this).sceneLoaded.AddListener([self = engine::Ref<SceneTransitionManager>(this)](
                                                  engine::Scene* scene, engine::LoadSceneMode) {
            if (SceneTransitionManager* manager = self.Get()) manager->OnSceneLoaded(scene);
        });
}

void SceneTransitionManager::OnDestroy() {
    // A duplicate never subscribed, so when Remove reports that this was not the registered
    // instance there is no listener to take off.
    if (!GetEngine().Services().Remove<SceneTransitionManager>(*this)) return;
    if (_sceneLoadedListener) Scenes(*this).sceneLoaded.RemoveListener(*_sceneLoadedListener);
}

void SceneTransitionManager::LaunchTransitionTo(const std::string& sceneName) {
    _nextSceneIsAdditive = false;
    LaunchTransitionTo(sceneName, nullptr);
}

void SceneTransitionManager::LaunchTransitionAdditiveTo(const std::string& sceneName) {
    _nextSceneIsAdditive = true;
    LaunchTransitionTo(sceneName, nullptr);
}

void SceneTransitionManager::LaunchTransitionTo(const std::string& sceneName,
                                                Transition* transition) {
    // A null transition means the default one; with neither, the launch throws before a cover is
    // made.
    if (!transition) transition = defaultTransition.Get();
    if (!transition) throw engine::NullReferenceError("No transition object");
    if (!_isInTransition) {
        TransitionTo(sceneName, *transition);
        return;
    }
    // Waits the current cover's full duration counted from now, not what is left of it: if it
    // lasts 1.5 seconds and this request comes 1 second in, the new cover starts about 2.5 seconds
    // after the first.
    StartRoutine(TransitionAfter(_currentTransition->Duration(), sceneName, transition));
}

// The name is taken by value because the routine outlives the caller's string, which a reference
// would leave dangling across the wait.
engine::Routine SceneTransitionManager::TransitionAfter(float seconds, std::string sceneName,
                                                        engine::Ref<Transition> transition) {
    co_await engine::WaitForSeconds(seconds);
    TransitionTo(sceneName, *transition);
}

void SceneTransitionManager::TransitionTo(const std::string& sceneName, Transition& transition) {
    Transition& cover = engine::Instantiate(transition);
    // The record starts as not loading, with no initializer and no listener; the later steps fill
    // these in.
    _running.push_back({&cover, sceneName, false, {}, {}});
    _currentTransition = &cover;
    _isInTransition = true;
    _loadingSceneName = sceneName;
}

// The result points into _running, so it must not be used once that record has been erased.
SceneTransitionManager::Running* SceneTransitionManager::Find(const Transition& cover) {
    for (Running& running : _running) {
        if (running.cover.Get() == &cover) return &running;
    }
    return nullptr;
}

void SceneTransitionManager::OnEnterTransitionEnded(Transition& cover) {
    Running* running = Find(cover);
    // Ignores a cover without a record and a second report while its load is under way, which
    // would otherwise load the scene twice.
    if (!running || running->loading) return;
    running->loading = true;
    Scenes(*this).LoadSceneAsync(running->sceneName, _nextSceneIsAdditive
                                                         ? engine::LoadSceneMode::Additive
                                                         : engine::LoadSceneMode::Single);
}

// Speaks for the latest cover, so it may be called only while a transition is running.
void SceneTransitionManager::OnEnterTransitionEnded() {
    OnEnterTransitionEnded(*_currentTransition);
}

void SceneTransitionManager::OnSceneLoaded(engine::Scene* scene) {
    // A scene opened some other way (a menu beside the level, say) is none of ours.
    auto it = std::find_if(_running.begin(), _running.end(), [&](const Running& running) {
        return running.loading && running.sceneName == scene->Name();
    });
    if (it == _running.end()) return;
    // Clearing the record keeps it from matching again. If two covers are both loading the same
    // scene, the first load to finish releases the earlier cover and the second load finds the
    // later one.
    it->sceneName.clear();
    it->loading = false;
    // A later launch has already put its own scene name here, so an older cover must leave it
    // alone.
    if (_currentTransition == it->cover) _loadingSceneName.clear();

    Transition& cover = *it->cover;
    SceneInitializer* initializer = FindSceneInitializer();
    if (!initializer) {
        TriggerSceneLoaded(cover);
        return;
    }
    // The initializer and listener are stored before InitScene runs, because a scene without
    // authored steps fires OnSceneInitialized inside that call, and TriggerSceneLoaded needs both
    // to unsubscribe.
    it->initializer = initializer;
    it->release = initializer->OnSceneInitialized.AddListener(
        [self = engine::Ref<SceneTransitionManager>(this),
         target = engine::Ref<Transition>(cover)] {
            SceneTransitionManager* manager = self.Get();
            if (manager && target) manager->TriggerSceneLoaded(*target);
        });
    initializer->InitScene();
}

void SceneTransitionManager::TriggerSceneLoaded(Transition& cover) {
    // Unsubscribes first, so that a further OnSceneInitialized from the same initializer does not
    // release this cover again.
    if (Running* running = Find(cover)) {
        if (SceneInitializer* initializer = running->initializer.Get();
            initializer && running->release)
            initializer->OnSceneInitialized.RemoveListener(*running->release);
        running->initializer.Reset();
        running->release.reset();
    }
    cover.TriggerSceneLoaded();
}

void SceneTransitionManager::OnExitTransitionEnded(Transition& cover) {
    std::erase_if(_running, [&](const Running& running) { return running.cover.Get() == &cover; });
    engine::Destroy(cover.Owner());
    // An older cover that ends while a newer one is running must not clear the newer one's state.
    if (_currentTransition != &cover) return;
    _isInTransition = false;
    _currentTransition.Reset();
    _loadingSceneName.clear();
}

void SceneTransitionManager::OnExitTransitionEnded() {
    OnExitTransitionEnded(*_currentTransition);
}

SceneInitializer* SceneTransitionManager::FindSceneInitializer() const {
    engine::SceneManager& scenes = engine::Engine::Of(GetEngine()).Scenes();
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        const engine::Scene& scene = scenes.SceneAt(i);
        for (std::size_t r = 0; r < scene.RootCount(); ++r) {
            if (auto* found = scene.RootAt(r).GetComponentInChildren<SceneInitializer>())
                return found;
        }
    }
    return nullptr;
}

ENGINE_REGISTER_TYPE(SceneTransitionManager, "SceneTransitionManager") {
    // The cast picks the overload that takes only a name, since LaunchTransitionTo alone would be
    // ambiguous.
    type.Field("defaultTransition", &SceneTransitionManager::defaultTransition)
        .Method("LaunchTransitionTo",
                static_cast<void (SceneTransitionManager::*)(const std::string&)>(
                    &SceneTransitionManager::LaunchTransitionTo))
        .Method("LaunchTransitionAdditiveTo", &SceneTransitionManager::LaunchTransitionAdditiveTo);
}

}  // namespace Quillfen::SceneManager
