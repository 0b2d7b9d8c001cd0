#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/content/content_io.h"

namespace engine {

class Scene;
class SceneObject;

// The key an object's transform is authored under: "transform" for a plain Transform, and a key
// of its own for each other transform class (a user-interface rectangle's "rectTransform"),
// which a class registers next to its own registration. False when the key or class is taken.
bool RegisterTransformKind(std::string key, std::type_index type);

// The deepest a file's objects may hang below their root. Real scenes nest a few levels, rigs a
// few dozen; the life cycle, destruction and the scene walks recurse once a level, so anything
// deeper is refused when read, like JSON nested too deeply (see kMaxJsonDepth).
inline constexpr int kMaxHierarchyDepth = 256;

// A component that checks, once every object, field and link of its file has been read and
// before anything is created, what it can only check against the rest of the file (a baked
// navigation mesh against the level's geometry, say). It refuses the file through the reader's
// Fail, which names the file and the component's JSON path.
class ContentReadHandler {
public:
    virtual ~ContentReadHandler() = default;
    virtual void ContentRead(ContentReader& reader) = 0;
};

// Reads the objects of a scene or template file into a scene. A file is
//   {"objects": [{"id": "player", "name": "Player", "active": true, "layer": "Character",
//                 "parent": null, "transform": {"position": [0, 1, 0], ...},
//                 "components": [{"type": "Rigidbody", "mass": 1}, ...]}, ...]}
// Objects come out staged (no life cycle yet) so that every link and field is in place before
// any component is created; Lifecycle::Unstage brings them to life. A refused file leaves
// nothing behind.
class SceneReader : public ContentReader {
public:
    SceneReader(EngineCore& engine, std::string file, Scene& target);

    // The root objects in file order.
    std::vector<SceneObject*> Read(const Json& document);

protected:
    Object* ResolveLocal(std::string_view id, std::string_view component) override;

private:
    void ReadAll(const Json& objects);
    void CheckDepths();
    SceneObject& CreateObject(const Json& entry);
    void AttachToParent(SceneObject& object, const Json& entry);
    void CreateComponents(SceneObject& object, const Json& entry);
    void ReadComponentFields(SceneObject& object, const Json& entry);
    void ReadTransform(SceneObject& object, const Json& entry);
    void CheckComponents(SceneObject& object);
    void DestroyCreated();

    Scene* target_;
    std::unordered_map<std::string, SceneObject*> byId_;
    std::vector<SceneObject*> created_;
};

// Writes objects, with their subtrees, in the scene file form.
class SceneWriter : public ContentWriter {
public:
    // How links to objects that are not being written come out: as a link to the live object
    // (clones, which never reach a file) or as no link (files).
    enum class Outside { LiveLink, NoLink };
    // Fresh ids ("0", "1", ...) for clones, or the objects' own content ids for files.
    enum class Ids { Fresh, Kept };

    SceneWriter(EngineCore& engine, Outside outside, Ids ids);

    Json Write(const std::vector<const SceneObject*>& roots);

protected:
    std::string LocalLinkText(const Object& target) override;

private:
    void AssignIds(const SceneObject& root);
    Json WriteObject(const SceneObject& object);

    Outside outside_;
    Ids ids_;
    std::vector<const SceneObject*> order_;
    std::unordered_map<const SceneObject*, std::string> idOf_;
    std::unordered_set<std::string> taken_;
    std::size_t nextNumber_ = 0;
};

// The whole scene, roots in order, as a document.
Json SaveScene(const Scene& scene);

}  // namespace engine
