#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {

class EngineCore;
class Transform;
class TypeInfo;

// A set of scene objects loaded and unloaded together. The scene owns its root objects; each
// object owns its children.
class Scene : public Object {
public:
    Scene(EngineCore& engine, std::string name);
    ~Scene() override;

    EngineCore& GetEngine() const { return *engine_; }

    // A new active object, at the root or under the given parent. `transformKind` is the
    // registered Transform class it is made with (a user-interface rectangle, say); a plain
    // Transform by default.
    SceneObject& CreateObject(std::string name = "Object", Transform* parent = nullptr,
                              const TypeInfo* transformKind = nullptr);
    // A new object that takes no part in the life cycle until Lifecycle::Unstage; for loaders.
    SceneObject& CreateStagedObject(std::string name, SceneObject* parent,
                                    const TypeInfo* transformKind = nullptr);

    std::size_t RootCount() const { return roots_.size(); }
    SceneObject& RootAt(std::size_t index) const { return *roots_[index]; }
    void GetRootObjects(std::vector<SceneObject*>& out) const;
    int RootIndexOf(const SceneObject& object) const;
    // The first object of that name, depth first from the roots.
    SceneObject* FindObject(std::string_view name) const;

    // Where the scene came from, if it was loaded from a file.
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    bool IsLoaded() const { return loaded_; }

private:
    friend class Transform;
    friend class Lifecycle;
    friend class SceneManager;

    std::unique_ptr<SceneObject> Detach(SceneObject& object);
    void AdoptInto(std::unique_ptr<SceneObject> object, SceneObject* parent);

    EngineCore* engine_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::string path_;
    bool loaded_ = true;
};

}  // namespace engine
