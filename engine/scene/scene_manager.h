#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/bindable_event.h"

namespace engine {

class EngineCore;
class Scene;
struct ProjectSettings;
class SceneObject;

enum class LoadSceneMode { Single, Additive };

// A load or unload that completes on a later frame. Routines can wait for it:
// `co_await WaitUntil([op] { return op->IsDone(); })`.
class AsyncOperation {
public:
    bool IsDone() const { return done_; }
    float Progress() const { return done_ ? 1.0f : 0.0f; }
    // Empty when it succeeded.
    const std::string& Error() const { return error_; }
    // Invoked once, when it is done.
    BindableEvent<AsyncOperation*> completed;

private:
    friend class SceneManager;
    enum class Kind { Load, Unload } kind_ = Kind::Load;
    std::string sceneName_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    std::int64_t requestedOnFrame_ = 0;
    bool done_ = false;
    std::string error_;
};

// The open scenes of an engine, the active one among them, the persistent scene that keeps
// objects across scene changes, and loading scenes by the names the project gives them. It is
// the engine's single instance of its kind (EngineCore::Services).
class SceneManager {
public:
    // `project` is the engine's own settings, read at each load.
    SceneManager(EngineCore& engine, const ProjectSettings& project);
    ~SceneManager();

    // An empty scene, open at once. The first open scene becomes the active one.
    Scene& CreateScene(std::string name);

    // Loads a scene of the project's list now. Single replaces every open scene (objects kept
    // across loads stay); additive opens it beside them.
    //
    // A name the project does not list is logged as an error and gives null, here as in
    // LoadSceneAsync. A file that is refused throws ContentError here and leaves the open scenes
    // as they were; LoadSceneAsync logs it instead and ends its operation with the error.
    Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // The same from a file, for tools and tests; the scene takes the given name.
    Scene& LoadSceneFile(const std::filesystem::path& file, std::string name,
                         LoadSceneMode mode = LoadSceneMode::Single);
    // Loads on a later frame; null (with an error in the log) for an unknown name.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads on a later frame; null (with an error in the log) when no such scene is open.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    // After a scene has loaded and its objects were created and enabled.
    BindableEvent<Scene*, LoadSceneMode> sceneLoaded;
    // After a scene's objects were destroyed, just before the scene itself goes.
    BindableEvent<Scene*> sceneUnloaded;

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

    // Carries out the asynchronous requests made before this frame.
    void EndOfFrame();

private:
    Scene& Open(const std::filesystem::path& file, const std::string& displayName, std::string name,
                LoadSceneMode mode);
    void Complete(AsyncOperation& operation);
    void CloseAtEndOfFrame(Scene& scene);

    EngineCore* engine_;
    const ProjectSettings* project_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<std::shared_ptr<AsyncOperation>> pending_;
    std::vector<std::unique_ptr<Scene>> closing_;
};

}  // namespace engine
