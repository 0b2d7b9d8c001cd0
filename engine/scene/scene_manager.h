#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Scene;
class SceneObject;

// The open scenes of an engine, the active one among them, and the persistent scene that keeps
// objects across scene changes.
class SceneManager {
  public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // An empty scene, open at once. The first open scene becomes the active one.
    Scene& CreateScene(std::string name);

    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    Scene& SceneAt(int index) const;
    Scene* FindScene(std::string_view name) const;
    bool IsLoaded(std::string_view name) const { return FindScene(name) != nullptr; }

    Scene* ActiveScene() const { return active_; }
    bool SetActiveScene(Scene& scene);

    // The scene of objects that survive scene changes. It is not one of the open scenes.
    Scene& PersistentScene();
    // Moves a root object, with its subtree, into the persistent scene.
    void KeepAcrossLoads(SceneObject& object);

    // Destroys every object of the scene and closes it.
    void UnloadNow(Scene& scene);
    void UnloadEverything();

    void EndOfFrame();

  private:
    Engine* engine_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
};

}  // namespace engine
