/*
 * Runs one editor operation on one component of a scene and saves what it changed. Call checks the
 * scene, target, operation and arguments first, then puts the set fields into the JSON, builds the
 * live scene from it and takes snapshots of the assets and the scene. After the operation has run,
 * the same encodings are made again and compared with the snapshots, so that only real differences
 * reach the disk. Mistakes in the arguments travel as UsageError to RunToolCall, which turns them
 * into exit code 2; they must be thrown before the first write, because the message promises that
 * nothing was saved.
 */
#include "app/tool_call.h"

#include <fmt/core.h>
#include <fmt/format.h>

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <unordered_set>

#include "app/content_dir.h"
#include "app/tool_log.h"
#include "app/tool_make_track.h"
#include "engine/content/asset_database.h"
#include "engine/content/asset_importers.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/scene_file.h"
#include "engine/core/asset.h"
#include "engine/core/safe_call.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/geometry/mesh.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace quillrun {
namespace {

namespace fs = std::filesystem;
constexpr int kUsage = 2;

// A refusal of the command's own arguments: said as it stands, exit 2.
struct UsageError {
    std::string text;
};

// An empty list reads as "none", so that messages ending in "its fields are" or "its operations
// are" still make a sentence.
std::string Listed(const std::vector<std::string>& names) {
    return names.empty() ? std::string("none") : fmt::format("{}", fmt::join(names, ", "));
}

struct Target {
    std::string id;
    std::string type;
};

// Splits at the first slash and drops the '#'. In '#track/PathMeshMaker' the slash is at index 6,
// so the id is the 5 characters from index 1 and the type is all that follows index 6. A slash at
// index 1 would mean an empty id, and one at the very end an empty type; both are refused.
Target ParseTarget(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (text.size() < 2 || text[0] != '#' || slash == std::string::npos || slash == 1 ||
        slash + 1 == text.size())
        throw UsageError{fmt::format(
            "'{}' does not name a component: write '#<object id>/<component type>', such as "
            "'#track/PathMeshMaker'",
            text)};
    return {text.substr(1, slash - 1), text.substr(slash + 1)};
}

// The result points into the document, so it must not be used once the objects array has been
// changed. Null means that no object has the id; if several have it, the first is returned.
const engine::Json* FindObjectEntry(const engine::Json& document, const std::string& id) {
    if (!document.contains("objects") || !document["objects"].is_array()) return nullptr;
    for (const engine::Json& object : document["objects"]) {
        if (object.is_object() && object.value("id", "") == id) return &object;
    }
    return nullptr;
}

std::vector<std::string> ObjectIds(const engine::Json& document) {
    std::vector<std::string> ids;
    if (!document.contains("objects") || !document["objects"].is_array()) return ids;
    for (const engine::Json& object : document["objects"]) {
        if (object.is_object() && object.contains("id") && object["id"].is_string())
            ids.push_back(object["id"].get<std::string>());
    }
    return ids;
}

// Every editor operation of the class and its bases, with the types it takes.
std::vector<std::string> OperationsOf(const engine::TypeInfo& type) {
    std::vector<std::string> names;
    for (const engine::TypeInfo* t : type.Lineage()) {
        for (const engine::MethodInfo& method : t->Methods()) {
            if (!method.editorOperation) continue;
            names.push_back(
                method.parameterTypes.empty()
                    ? method.name
                    : fmt::format("{}({})", method.name, fmt::join(method.parameterTypes, ", ")));
        }
    }
    return names;
}

// Matches by name alone and returns the first hit along the lineage; the number of arguments is
// checked later, by Call. Methods that are not editor operations are passed over, even if the name
// fits.
const engine::MethodInfo* FindOperation(const engine::TypeInfo& type, const std::string& name) {
    for (const engine::TypeInfo* t : type.Lineage()) {
        for (const engine::MethodInfo& method : t->Methods()) {
            if (method.editorOperation && method.name == name) return &method;
        }
    }
    return nullptr;
}

// Turns one argument's text into a value of the parameter's type, or throws a UsageError that
// gives the argument's position counted from 1. Text parameters take the argument as it stands,
// even when it is empty.
engine::Value ParseArgument(std::string_view type, const std::string& text, std::size_t index,
                            const std::string& operation) {
    const auto refuse = [&](std::string_view why) {
        return UsageError{
            fmt::format("{}: argument {} ('{}') {}", operation, index + 1, text, why)};
    };
    if (type == "string") return engine::Value(text);
    if (type == "bool") {
        if (text == "true") return engine::Value(true);
        if (text == "false") return engine::Value(false);
        throw refuse("is not true or false");
    }
    if (type == "int") {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be consumed: for "12abc" from_chars reads 12 and stops at the 'a',
        // so end is not the end of the text and the argument is refused. Empty text and numbers
        // too large for an int come back as an error code.
        if (error != std::errc() || end != text.data() + text.size())
            throw refuse("is not a whole number");
        return engine::Value(value);
    }
    if (type == "float") {
        float value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            throw refuse("is not a number");
        return engine::Value(value);
    }
    throw refuse(fmt::format("would be a {}, which the command line cannot give", type));
}

// Applies "field=json" to the component's entry of the document, so the scene reader checks the
// value as it checks any authored one.
void ApplySets(engine::Json& document, const Target& target, const engine::TypeInfo& type,
               const std::vector<std::string>& sets) {
    for (const std::string& set : sets) {
        // Only the first '=' separates, so the value may contain more of them. An '=' at index 0
        // would leave the field without a name.
        const std::size_t equals = set.find('=');
        if (equals == std::string::npos || equals == 0)
            throw UsageError{fmt::format("--set '{}': write FIELD=VALUE, the value as JSON", set)};
        const std::string name = set.substr(0, equals);
        const engine::FieldInfo* field = type.FindField(name);
        if (!field) {
            std::vector<std::string> names;
            for (const engine::TypeInfo* t : type.Lineage()) {
                for (const engine::FieldInfo& f : t->Fields()) {
                    if (!f.readOnly) names.push_back(f.name);
                }
            }
            throw UsageError{fmt::format("{} has no field '{}'; its fields are {}", type.Name(),
                                         name, Listed(names))};
        }
        if (field->readOnly)
            throw UsageError{
                fmt::format("{}.{} is read-only: it is computed, not set", type.Name(), name)};
        engine::Json value;
        try {
            // The text counts as JSON first: size=5 sets the number 5, size="5" the text 5, and
            // color=red, which is no JSON, falls through to the text red.
            value = nlohmann::ordered_json::parse(set.substr(equals + 1));
        } catch (const nlohmann::json::exception&) {
            // A bare word is the text it spells.
            value = set.substr(equals + 1);
        }
        // Call has already found the object and a component of this type in it, so the arrays
        // exist here. Every entry of the type on that object gets the value, and with repeated
        // sets of one field the last one stays.
        for (engine::Json& object : document["objects"]) {
            if (!object.is_object() || object.value("id", "") != target.id) continue;
            for (engine::Json& component : object["components"]) {
                if (component.is_object() && component.value("type", "") == target.type)
                    component[name] = value;
            }
        }
    }
}

// What each asset's file holds now, for telling afterwards which ones the operation changed.
std::map<std::string, std::string> Snapshot(engine::Engine& engine) {
    std::map<std::string, std::string> files;
    for (engine::Asset* asset : engine.Assets().All()) {
        if (asset->Path().empty()) continue;
        if (const auto* exporter = engine::FindAssetExporter(asset->Path())) {
            files[asset->Path()] = (*exporter)(*asset);
        } else if (!engine::FindAssetImporter(asset->Path()) && asset->Type()) {
            files[asset->Path()] = engine::FormatContent(engine::SaveAsset(engine, *asset));
        }
    }
    return files;
}

// Assets with an importer are stored under their own path, the others as JSON: materials/road,
// having no importer, becomes assets/materials/road.json.
fs::path AssetFile(const fs::path& contentDir, const std::string& path) {
    const bool imported = engine::FindAssetImporter(path) != nullptr;
    return engine::ContentFile(contentDir, "assets/" + path + (imported ? "" : ".json"));
}

// Meshes made by the operation are stored as make-track stores them.
void StoreMadeMeshes(engine::Engine& engine, const fs::path& contentDir,
                     engine::SceneObject& object, const std::string& scene, std::ostream& out) {
    // The filter's mesh comes first, and the collider's is looked at only if the filter gives
    // none. A mesh that already has a path is an asset and is left to the asset loop in Call. An
    // object without a content id is passed over, because the stored file is named by that id.
    engine::Mesh* made = nullptr;
    if (auto* filter = object.GetComponent<engine::MeshFilter>()) made = filter->SharedMesh().Get();
    if (!made) {
        if (auto* collider = object.GetComponent<engine::MeshCollider>())
            made = collider->SharedMesh().Get();
    }
    if (made && made->Path().empty() && !object.ContentId().empty()) {
        std::string refused;
        const std::string file =
            StoreTrackMesh(engine, contentDir, scene, object.ContentId(), *made, refused);
        // Thrown as an ordinary error and not as a UsageError, since files may already have been
        // written by then.
        if (!refused.empty()) throw std::runtime_error(file + ": " + refused);
        out << "saved assets/" << file << '\n';
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        StoreMadeMeshes(engine, contentDir, object.ChildAt(i), scene, out);
}

// The map holds pointers into the document, which must outlive it unchanged. Objects without a
// text id are skipped, and if an id occurs twice the later object wins.
std::map<std::string, const engine::Json*> ById(const engine::Json& document) {
    std::map<std::string, const engine::Json*> byId;
    if (!document.contains("objects") || !document["objects"].is_array()) return byId;
    for (const engine::Json& object : document["objects"]) {
        if (object.is_object() && object.contains("id") && object["id"].is_string())
            byId[object["id"].get<std::string>()] = &object;
    }
    return byId;
}

// The scene as the tool writes it back: objects the operation left as they were keep their
// authored text and place, so that a tool's run changes only what it changed and merges with
// other edits of the file; changed objects are written out whole where they stood, gone ones
// are dropped, and new ones follow in the scene's order.
engine::Json KeepUnchanged(const engine::Json& original, const engine::Json& before,
                           const engine::Json& after) {
    const auto read = ById(before);
    const auto now = ById(after);
    engine::Json merged = original;
    engine::Json objects = engine::Json::array();
    for (const engine::Json& object : original["objects"]) {
        const std::string id = object.value("id", "");
        const auto saved = now.find(id);
        if (saved == now.end()) continue;
        const auto was = read.find(id);
        const bool same = was != read.end() && *was->second == *saved->second;
        objects.push_back(same ? object : *saved->second);
    }
    const auto authored = ById(original);
    for (const engine::Json& object : after["objects"]) {
        if (!authored.contains(object.value("id", ""))) objects.push_back(object);
    }
    merged["objects"] = std::move(objects);
    return merged;
}

// Gathers runtime ids, not content ids: they tell the objects that were there before the operation
// from those it made, which may have no content id yet.
void CollectIds(const engine::SceneObject& object,
                std::unordered_set<engine::ObjectId, engine::ObjectIdHash>& ids) {
    ids.insert(object.Id());
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectIds(object.ChildAt(i), ids);
}

// Objects an operation made (spawned runners) take ids from where they hang: the spawner's id
// and their place below it ("computer-runners-0", its first child "computer-runners-0-0"), so
// that running it again gives the same file whatever else the scene holds.
void NameNewObjects(engine::SceneObject& object,
                    const std::unordered_set<engine::ObjectId, engine::ObjectIdHash>& old,
                    std::set<std::string>& taken, const std::string& parentId, std::size_t index) {
    // The index is the place among all siblings, old ones included. A new root at place 2 has no
    // parent id and becomes "object-2"; if that is taken, it becomes "object-2+", and so on until
    // the id is free.
    if (!old.contains(object.Id())) {
        std::string id =
            (parentId.empty() ? std::string("object") : parentId) + "-" + std::to_string(index);
        while (taken.contains(id)) id += "+";
        object.SetContentId(id);
    }
    // The object must have its id before its children are visited, because theirs are built from
    // it.
    taken.insert(object.ContentId());
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        NameNewObjects(object.ChildAt(i), old, taken, object.ContentId(), i);
}

int Call(const CallOptions& options, std::ostream& out, std::ostream& errors) {
    engine::EngineSettings settings;
    settings.editMode = true;
    engine::Engine engine(settings);
    engine::CapturedLog quiet;
    // Counts from here on, so an error logged while the project or the scene loads also keeps the
    // result from being saved.
    ToolLog log(errors);
    engine::ApplyProject(engine, engine::LoadProject(options.contentDir));
    engine::PhysicsWorld::Install(engine);
    const engine::SceneEntry* entry = engine.Project().FindScene(options.scene);
    if (!entry) throw UsageError{UnknownScene(engine.Project(), options.scene)};
    const Target target = ParseTarget(options.target);

    engine::Json document = engine::ReadContentFile(options.contentDir, entry->file);
    // The file as it was read, before any field is set. The comparison at the end uses this copy,
    // so that a run whose only effect is a set field still saves the scene.
    const engine::Json pristine = document;
    const engine::Json* object = FindObjectEntry(document, target.id);
    if (!object)
        throw UsageError{fmt::format("{} has no object '#{}'; its objects are {}", entry->file,
                                     target.id, Listed(ObjectIds(document)))};
    std::vector<std::string> types;
    if (object->contains("components") && (*object)["components"].is_array()) {
        for (const engine::Json& component : (*object)["components"])
            if (component.is_object()) types.push_back(component.value("type", ""));
    }
    if (std::find(types.begin(), types.end(), target.type) == types.end())
        throw UsageError{fmt::format("object '#{}' has no {} component; its components are {}",
                                     target.id, target.type, Listed(types))};
    const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(target.type);
    if (!type) throw UsageError{fmt::format("there is no component type '{}'", target.type)};
    const engine::MethodInfo* operation = FindOperation(*type, options.operation);
    if (!operation)
        throw UsageError{fmt::format("{} has no editor operation '{}'; its operations are {}",
                                     type->Name(), options.operation, Listed(OperationsOf(*type)))};
    // The loop below pairs each argument with the parameter type at the same index, so the counts
    // must agree before it starts.
    if (options.arguments.size() != operation->Arity())
        throw UsageError{
            fmt::format("{}.{} takes {} argument{} ({}), not {}", type->Name(), operation->name,
                        operation->Arity(), operation->Arity() == 1 ? "" : "s",
                        fmt::join(operation->parameterTypes, ", "), options.arguments.size())};
    std::vector<engine::Value> arguments;
    for (std::size_t i = 0; i < options.arguments.size(); ++i)
        arguments.push_back(
            ParseArgument(operation->parameterTypes[i], options.arguments[i], i, operation->name));
    ApplySets(document, target, *type, options.sets);
    // The file's text with the fields set, which the objects the operation leaves alone keep.
    const engine::Json original = document;
    // Asked before the operation runs, so that the refusal comes while nothing has been written.
    if (options.save && fs::is_symlink(options.contentDir / entry->file)) {
        errors << entry->file
               << ": it is a symlink, which tool call will not replace by a file; run it on a "
                  "content folder where the scene is a file of its own\n";
        return 1;
    }

    engine::Scene& scene = engine.Scenes().CreateScene(entry->name);
    scene.SetPath(entry->file);
    engine::SceneReader reader(engine, entry->file, scene);
    const std::vector<engine::SceneObject*> roots = reader.Read(document);
    for (engine::SceneObject* root : roots) engine.GetLifecycle().Unstage(*root);
    // Finds the live counterpart of the JSON entry by walking each root's tree with a stack until
    // an object with the target's content id yields a component. IsA also accepts derived classes,
    // and if several components of the object fit, the last one is taken.
    engine::Component* component = nullptr;
    for (engine::SceneObject* root : roots) {
        if (component) break;
        std::vector<engine::SceneObject*> stack{root};
        while (!stack.empty() && !component) {
            engine::SceneObject* node = stack.back();
            stack.pop_back();
            if (node->ContentId() == target.id) {
                for (std::size_t i = 0; i < node->ComponentCount(); ++i) {
                    const engine::TypeInfo* t = node->ComponentAt(i).Type();
                    if (t && t->IsA(*type)) component = &node->ComponentAt(i);
                }
            }
            for (std::size_t i = 0; i < node->ChildCount(); ++i) stack.push_back(&node->ChildAt(i));
        }
    }
    if (!component) throw UsageError{fmt::format("'{}' is not in the scene", options.target)};

    // These baselines belong between reading and running. The set fields are already in the live
    // scene, so whatever differs afterwards is the operation's own doing.
    const auto before = Snapshot(engine);
    std::unordered_set<engine::ObjectId, engine::ObjectIdHash> existing;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) CollectIds(scene.RootAt(i), existing);
    const engine::Json sceneBefore = engine::SaveScene(scene);
    const bool ran = engine::SafeCall(component, [&] { operation->invoke(*component, arguments); });
    // A call that did not complete and one that merely logged an error are treated alike: the
    // changes exist only in memory at this point, and returning drops them.
    if (!ran || log.errors > 0) {
        errors << fmt::format("{}.{} failed; nothing was saved\n", type->Name(), operation->name);
        return 1;
    }
    out << fmt::format("ran {}.{} on '#{}' of {}\n", type->Name(), operation->name, target.id,
                       entry->name);
    // Without save the run ends here as a trial: the operation has been carried out on the scene
    // in memory and no file is touched.
    if (!options.save) return 0;

    for (engine::SceneObject* root : roots)
        StoreMadeMeshes(engine, options.contentDir, *root, entry->name, out);
    {
        // Ids the operation's objects may not take: those of every object it left in place.
        std::set<std::string> taken;
        std::vector<const engine::SceneObject*> stack;
        for (std::size_t i = 0; i < scene.RootCount(); ++i) stack.push_back(&scene.RootAt(i));
        while (!stack.empty()) {
            const engine::SceneObject* node = stack.back();
            stack.pop_back();
            // Filled in a full pass before any naming. Otherwise a new object visited early could
            // take the id of an old one further on. Objects the operation removed are no longer in
            // the scene, so their ids are free again.
            if (existing.contains(node->Id())) taken.insert(node->ContentId());
            for (std::size_t i = 0; i < node->ChildCount(); ++i) stack.push_back(&node->ChildAt(i));
        }
        for (std::size_t i = 0; i < scene.RootCount(); ++i)
            NameNewObjects(scene.RootAt(i), existing, taken, "", i);
    }
    for (engine::Asset* asset : engine.Assets().All()) {
        if (asset->Path().empty()) continue;
        std::string text;
        if (const auto* exporter = engine::FindAssetExporter(asset->Path())) {
            text = (*exporter)(*asset);
        } else if (!engine::FindAssetImporter(asset->Path()) && asset->Type()) {
            text = engine::FormatContent(engine::SaveAsset(engine, *asset));
        } else {
            continue;
        }
        const auto old = before.find(asset->Path());
        // An asset missing from the snapshot is new and is written; one with the same text as
        // before is skipped, which keeps its file untouched.
        if (old != before.end() && old->second == text) continue;
        const fs::path file = AssetFile(options.contentDir, asset->Path());
        fs::create_directories(file.parent_path());
        engine::WriteFileAtomically(file, text);
        out << "saved assets/" << asset->Path()
            << (engine::FindAssetImporter(asset->Path()) ? "" : ".json") << '\n';
    }
    // The scene is saved again only after the new objects have been named, since KeepUnchanged
    // matches objects by content id.
    const engine::Json merged = KeepUnchanged(original, sceneBefore, engine::SaveScene(scene));
    if (merged != pristine) {
        engine::WriteFileAtomically(engine::ContentFile(options.contentDir, entry->file),
                                    engine::FormatContent(merged));
        out << "saved " << entry->file << '\n';
    } else {
        out << entry->file << " is as it was\n";
    }
    out << WroteInto(options.contentDir) << '\n';
    return 0;
}

}  // namespace

// Turns each way Call can fail into an exit code. UsageError does not derive from std::exception,
// so it needs a handler of its own.
int RunToolCall(const CallOptions& options, std::ostream& out, std::ostream& errors) {
    if (const std::string refused = CheckContentFolder(options.contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    try {
        return Call(options, out, errors);
    } catch (const UsageError& usage) {
        errors << usage.text << "; nothing was saved\n";
        return kUsage;
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
}

}  // namespace quillrun
