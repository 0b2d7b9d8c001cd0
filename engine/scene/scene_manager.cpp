/*
 * Owns an engine's scenes and changes which of them are open. Both immediate loads go through
 * Open, which builds the new scene completely before it closes any other; asynchronous requests
 * wait in pending_ until EndOfFrame, on a later frame, passes them to Complete, which uses the
 * same immediate calls. A scene is owned by scenes_ while open, by closing_ once it was closed
 * inside a frame, or by persistent_. The active scene is a plain pointer, so closing a scene also
 * moves that pointer to the first scene still open, or to null.
 */
#include "engine/scene/scene_manager.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/scene_file.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

std::string UnknownScene(std::string_view name) {
    return fmt::format("the project has no scene named '{}'", name);
}

}  // namespace

SceneManager::SceneManager(EngineCore& engine, const ProjectSettings& project)
    : engine_(&engine), project_(&project) {
    // Registering here lets code that has just the engine, such as Instantiate, find the manager.
    engine.Services().Set<SceneManager>(*this);
}

SceneManager::~SceneManager() {
    engine_->Services().Remove<SceneManager>(*this);
}

Scene& SceneManager::CreateScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(*engine_, std::move(name)));
    Scene& scene = *scenes_.back();
    if (!active_) active_ = &scene;
    return scene;
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    const ProjectSettings& project = *project_;
    const SceneEntry* entry = project.FindScene(name);
    if (!entry) {
        Log::Error(UnknownScene(name));
        return nullptr;
    }
    // The file is looked up under the content root, while the project's own relative path serves
    // as the display name in messages and as the scene's path.
    return &Open(ContentFile(project.contentRoot, entry->file), entry->file, entry->name, mode);
}

Scene& SceneManager::LoadSceneFile(const std::filesystem::path& file, std::string name,
                                   LoadSceneMode mode) {
    return Open(file, file.string(), std::move(name), mode);
}

Scene& SceneManager::Open(const std::filesystem::path& file, const std::string& displayName,
                          std::string name, LoadSceneMode mode) {
    // Read and build the new scene first: a refused file must not cost the open scenes.
    const Json document = ReadJsonFile(file, displayName);
    // The scene belongs to this local pointer until it is moved into scenes_, so an exception from
    // Read destroys the half-built scene.
    auto scene = std::make_unique<Scene>(*engine_, std::move(name));
    scene->SetPath(displayName);
    SceneReader reader(*engine_, displayName, *scene);
    const std::vector<SceneObject*> roots = reader.Read(document);

    if (mode == LoadSceneMode::Single) {
        // Inside a frame the caller may itself belong to a scene being replaced: those scenes
        // close now but their objects go at the end of the frame, like any Destroy.
        while (!scenes_.empty()) {
            // Both calls take the last scene out of scenes_, which is what ends the loop.
            if (engine_->InTick()) {
                CloseAtEndOfFrame(*scenes_.back());
            } else {
                UnloadNow(*scenes_.back());
            }
        }
    }
    scenes_.push_back(std::move(scene));
    Scene& opened = *scenes_.back();
    // After a Single load this replaces the null that closing the last scene left behind.
    if (!active_ || mode == LoadSceneMode::Single) active_ = &opened;
    // The objects were staged while being read. They are released only now, when the scene is open
    // and, for Single, active, so code that runs as they are created can find it through the
    // manager.
    for (SceneObject* root : roots) engine_->GetLifecycle().Unstage(*root);
    sceneLoaded.Invoke(&opened, mode);
    engine_->NotifySceneLoaded();
    return opened;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    if (!project_->FindScene(name)) {
        Log::Error(UnknownScene(name));
        return nullptr;
    }
    auto operation = std::make_shared<AsyncOperation>();
    operation->kind_ = AsyncOperation::Kind::Load;
    operation->sceneName_ = std::string(name);
    operation->mode_ = mode;
    // The frame number holds the request back: one made on frame 7 fails the test 7 < 7 at the end
    // of that frame and completes at the end of frame 8.
    operation->requestedOnFrame_ = engine_->GetClock().frameCount;
    pending_.push_back(operation);
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    if (!FindScene(name)) {
        Log::Error(fmt::format("no scene named '{}' is loaded, so it cannot be unloaded", name));
        return nullptr;
    }
    auto operation = std::make_shared<AsyncOperation>();
    operation->kind_ = AsyncOperation::Kind::Unload;
    operation->sceneName_ = std::string(name);
    operation->requestedOnFrame_ = engine_->GetClock().frameCount;
    pending_.push_back(operation);
    return operation;
}

// Takes the scene out of the open ones at once, so FindScene and SceneAt no longer see it, but
// keeps it alive in closing_ because its objects are only queued for destruction. A scene that is
// not open is left alone.
void SceneManager::CloseAtEndOfFrame(Scene& scene) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [&](const auto& open) { return open.get() == &scene; });
    if (it == scenes_.end()) return;
    scene.loaded_ = false;
    // Runs from the last root to the first: three roots are queued as 2, 1, 0.
    for (std::size_t i = scene.RootCount(); i-- > 0;) engine_->QueueDestroy(scene.RootAt(i));
    closing_.push_back(std::move(*it));
    scenes_.erase(it);
    // This follows the erase, so front() cannot be the scene that is closing.
    if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void SceneManager::EndOfFrame() {
    // The engine has carried out the frame's destruction by now; anything left goes too.
    for (auto& scene : closing_) {
        while (scene->RootCount() > 0)
            engine_->GetLifecycle().DestroyNow(scene->RootAt(scene->RootCount() - 1));
        sceneUnloaded.Invoke(scene.get());
    }
    // Emptied before the requests run; a scene that a load below puts into closing_ stays there
    // until the next call.
    closing_.clear();

    const std::int64_t frame = engine_->GetClock().frameCount;
    // Requests made during this frame wait for the next one; completing one may request more.
    std::vector<std::shared_ptr<AsyncOperation>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if ((*it)->requestedOnFrame_ < frame) {
            // The move leaves an empty slot in pending_, which the erase removes right away.
            // Requests keep the order they were made in.
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // The walk over pending_ has ended, so a completed handler can append to it through
    // LoadSceneAsync.
    for (const auto& operation : due) Complete(*operation);
}

// Carries out one request and turns a failure into the operation's error text, so that a refused
// file does not end the frame with an exception. Whether it worked or not, the operation is then
// marked done and its event is invoked.
void SceneManager::Complete(AsyncOperation& operation) {
    try {
        if (operation.kind_ == AsyncOperation::Kind::Load) {
            // The name was checked when the load was asked for; the project may have changed.
            if (!project_->FindScene(operation.sceneName_)) {
                // LoadScene would log an unknown name itself and return null, leaving error_
                // empty. Testing first gives the operation its message, which is then logged once,
                // below.
                operation.error_ = UnknownScene(operation.sceneName_);
            } else {
                LoadScene(operation.sceneName_, operation.mode_);
            }
        } else if (Scene* scene = FindScene(operation.sceneName_)) {
            UnloadNow(*scene);
        } else {
            operation.error_ =
                fmt::format("no scene named '{}' is loaded any more", operation.sceneName_);
        }
    } catch (const std::exception& error) {
        operation.error_ = error.what();
    }
    if (!operation.error_.empty()) Log::Error(operation.error_);
    // Set before the event, so handlers already see IsDone() as true.
    operation.done_ = true;
    operation.completed.Invoke(&operation);
}

Scene& SceneManager::SceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) {
        throw std::out_of_range("scene index " + std::to_string(index) + " is out of range");
    }
    return *scenes_[static_cast<std::size_t>(index)];
}

// Looks through the open scenes in the order they were opened, so the earliest wins when two share
// a name. The persistent scene and those in closing_ are not searched.
Scene* SceneManager::FindScene(std::string_view name) const {
    for (const auto& scene : scenes_) {
        if (scene->Name() == name) return scene.get();
    }
    return nullptr;
}

// Accepts open scenes only, so the persistent scene and one that is closing are refused. This
// keeps active_ either null or pointing into scenes_.
bool SceneManager::SetActiveScene(Scene& scene) {
    for (const auto& open : scenes_) {
        if (open.get() == &scene) {
            active_ = &scene;
            return true;
        }
    }
    return false;
}

// Created on first use, and again if it is asked for after UnloadNow has destroyed it.
Scene& SceneManager::PersistentScene() {
    if (!persistent_) persistent_ = std::make_unique<Scene>(*engine_, "Persistent");
    return *persistent_;
}

void SceneManager::KeepAcrossLoads(SceneObject& object) {
    if (object.Parent()) {
        Log::Warning("only root objects can be kept across scene loads", &object);
        return;
    }
    Scene& target = PersistentScene();
    if (&object.GetScene() == &target) return;
    // Ownership passes from the old scene through this pointer to the new one, so the object is
    // moved rather than destroyed and rebuilt.
    std::unique_ptr<SceneObject> owned = object.GetScene().Detach(object);
    target.AdoptInto(std::move(owned), nullptr);
}

// Destroys the objects first, then handles the scene by where it is kept. The persistent scene
// goes without a sceneUnloaded event. One waiting in closing_ is merely emptied here; EndOfFrame
// raises its event and frees it.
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
    sceneUnloaded.Invoke(&scene);
    std::unique_ptr<Scene> closing = std::move(*it);
    scenes_.erase(std::find_if(scenes_.begin(), scenes_.end(), [](const auto& s) { return !s; }));
    // The local pointer keeps the scene alive up to the return, so its address can still be
    // compared here.
    if (active_ == closing.get()) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void SceneManager::UnloadEverything() {
    // Dropped requests never become done and their completed events are not invoked.
    pending_.clear();
    for (auto& scene : closing_) {
        while (scene->RootCount() > 0)
            engine_->GetLifecycle().DestroyNow(scene->RootAt(scene->RootCount() - 1));
    }
    closing_.clear();
    while (!scenes_.empty()) UnloadNow(*scenes_.back());
    // The persistent scene goes last, so kept objects outlive those of the open scenes.
    if (persistent_) UnloadNow(*persistent_);
}

}  // namespace engine
