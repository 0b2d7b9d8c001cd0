#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(&engine) {}

SceneManager::~SceneManager() = default;

Scene& SceneManager::CreateScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(*engine_, std::move(name)));
    Scene& scene = *scenes_.back();
    if (!active_) active_ = &scene;
    return scene;
}

Scene& SceneManager::SceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) {
        throw std::out_of_range("scene index " + std::to_string(index) + " is out of range");
    }
    return *scenes_[static_cast<std::size_t>(index)];
}

Scene* SceneManager::FindScene(std::string_view name) const {
    for (const auto& scene : scenes_) {
        if (scene->Name() == name) return scene.get();
    }
    return nullptr;
}

bool SceneManager::SetActiveScene(Scene& scene) {
    for (const auto& open : scenes_) {
        if (open.get() == &scene) {
            active_ = &scene;
            return true;
        }
    }
    return false;
}

Scene& SceneManager::PersistentScene() {
    if (!persistent_) persistent_ = std::make_unique<Scene>(*engine_, "DontDestroyOnLoad");
    return *persistent_;
}

void SceneManager::KeepAcrossLoads(SceneObject& object) {
    if (object.Parent()) {
        Log::Warning("only root objects can be kept across scene loads", &object);
        return;
    }
    Scene& target = PersistentScene();
    if (&object.GetScene() == &target) return;
    std::unique_ptr<SceneObject> owned = object.GetScene().Detach(object);
    target.AdoptInto(std::move(owned), nullptr);
}

void SceneManager::UnloadNow(Scene& scene) {
    scene.loaded_ = false;
    // Roots are destroyed from the last to the first, each with its whole subtree.
    while (scene.RootCount() > 0) {
        engine_->GetLifecycle().DestroyNow(scene.RootAt(scene.RootCount() - 1));
    }
    if (&scene == persistent_.get()) {
        persistent_.reset();
        return;
    }
    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [&](const auto& open) { return open.get() == &scene; });
    if (it == scenes_.end()) return;
    std::unique_ptr<Scene> closing = std::move(*it);
    scenes_.erase(it);
    if (active_ == closing.get()) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void SceneManager::UnloadEverything() {
    while (!scenes_.empty()) UnloadNow(*scenes_.back());
    if (persistent_) UnloadNow(*persistent_);
}

void SceneManager::EndOfFrame() {}

}  // namespace engine
