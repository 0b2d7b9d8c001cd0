/*
 * Loads, owns and indexes shared assets and object templates by content path. Load returns an
 * asset it already holds or sends the path to one of three routes: a part of an imported file, an
 * importer, or a JSON file whose fields are read by its registered type. Assets made on these
 * routes pass through Adopt, which takes ownership and enters the path in the index. Reading
 * fields can load further assets, so loads nest, and the outermost one undoes them all if it
 * fails. Templates are kept apart, in a scene of their own that is made on first use.
 */
#include "engine/content/asset_database.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/content/content_error.h"
#include "engine/content/content_io.h"
#include "engine/content/json_file.h"
#include "engine/content/scene_file.h"
#include "engine/core/engine_core.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

std::string CheckedPath(std::string_view path, const char* folder,
                        const char* extension = ".json") {
    // The file name is put together before the path is checked, so that a refusal can name it.
    const std::string file = std::string(folder) + "/" + std::string(path) + extension;
    if (const std::string refused = CheckContentPath(path); !refused.empty()) {
        throw ContentFileError(file, refused);
    }
    return file;
}

std::string FileStem(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// An imported file's name without its extension: "logo" of "textures/logo.png".
std::string ImportedName(std::string_view path) {
    std::string name = FileStem(path);
    // A name that starts with its only dot, such as ".png", is kept whole rather than becoming
    // empty.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace

AssetDatabase::AssetDatabase(EngineCore& engine) : engine_(&engine) {
    engine.Services().Set<AssetDatabase>(*this);
}

AssetDatabase::~AssetDatabase() {
    // Templates go before the assets they may link to.
    templates_.reset();
    engine_->Services().Remove<AssetDatabase>(*this);
}

Asset& AssetDatabase::Adopt(std::unique_ptr<Asset> asset, std::string path) {
    // The reference outlives the move into the list below, since only the owning pointer moves and
    // the asset stays where it is.
    Asset& adopted = *asset;
    adopted.path_ = path;
    adopted.engine_ = engine_;
    if (!path.empty()) byPath_[std::move(path)] = &adopted;
    assets_.push_back(std::move(asset));
    return adopted;
}

std::vector<Asset*> AssetDatabase::All() const {
    std::vector<Asset*> all;
    all.reserve(assets_.size());
    for (const auto& asset : assets_) all.push_back(asset.get());
    return all;
}

Asset* AssetDatabase::Find(std::string_view path) const {
    auto it = byPath_.find(std::string(path));
    return it == byPath_.end() ? nullptr : it->second;
}

bool AssetDatabase::AssignPath(Asset& asset, std::string path) {
    // A path already taken is left alone: the answer is true only if this same asset holds it.
    if (Asset* holder = Find(path)) return holder == &asset;
    if (!asset.Path().empty()) byPath_.erase(asset.Path());
    asset.path_ = path;
    byPath_[std::move(path)] = &asset;
    return true;
}

void AssetDatabase::Release(Asset& asset) {
    // The index entry goes first, while the asset that knows its path still exists; erasing it
    // from the list destroys it.
    if (!asset.Path().empty()) byPath_.erase(asset.Path());
    auto it = std::find_if(assets_.begin(), assets_.end(),
                           [&](const auto& owned) { return owned.get() == &asset; });
    if (it != assets_.end()) assets_.erase(it);
}

Asset& AssetDatabase::Load(std::string_view path) {
    if (Asset* loaded = Find(path)) return *loaded;
    // Counts nested loads. If A links to B and B is refused, the depth falls from 2 to 1 with
    // nothing released, then A's load brings it to 0 and releases whatever was loaded for either.
    ++loadDepth_;
    try {
        Asset& asset = LoadAssetFile(std::string(path));
        if (--loadDepth_ == 0) loadedInThisLoad_.clear();
        return asset;
    } catch (...) {
        if (--loadDepth_ == 0) {
            // Ids are kept rather than pointers, so an asset that has gone in the meantime is
            // simply not found.
            for (ObjectId id : loadedInThisLoad_) {
                if (auto* asset = dynamic_cast<Asset*>(ObjectTable::Find(id))) Release(*asset);
            }
            loadedInThisLoad_.clear();
        }
        throw;
    }
}

Asset& AssetDatabase::ImportAssetFile(const std::string& path, const AssetImporter& importer) {
    const std::string file = CheckedPath(path, "assets", "");
    std::unique_ptr<Asset> imported;
    std::vector<ImportedPart> parts;
    try {
        imported = importer(AssetImport{root_ / file, file, *engine_, &parts});
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& error) {
        throw ContentError(file, "", error.what());
    }
    if (!imported) throw ContentError(file, "", "the importer made no asset of the file");
    // Every part is checked before any is adopted, so a duplicate name or an empty part refuses
    // the file with nothing of it in the database. The views point into the names held by parts,
    // which must not change while the set is in use.
    std::set<std::string_view> names;
    for (const ImportedPart& part : parts) {
        if (!part.asset || !names.insert(part.name).second)
            throw ContentError(
                file, "", fmt::format("the importer made part '{}' twice or empty", part.name));
    }
    imported->SetName(ImportedName(path));
    Asset& asset = Adopt(std::move(imported), path);
    loadedInThisLoad_.push_back(asset.Id());
    for (ImportedPart& part : parts) {
        if (part.asset->Name().empty()) part.asset->SetName(part.name);
        // Indexed under the full path, such as "models/Runner.glb#meshes/Body", which is what
        // LoadPart looks up.
        Asset& adopted = Adopt(std::move(part.asset), path + "#" + part.name);
        loadedInThisLoad_.push_back(adopted.Id());
    }
    return asset;
}

Asset& AssetDatabase::LoadPart(const std::string& path) {
    const auto [owner, part] = SplitPartPath(path);
    const std::string file = CheckedPath(owner, "assets", FindAssetImporter(owner) ? "" : ".json");
    if (part.empty()) throw ContentFileError(file, "the path names no part after its '#'");
    // Loading the owner adopts its parts too. This runs inside the Load that asked for the part,
    // so if the part turns out not to exist, an owner first loaded for it is released again.
    Load(owner);
    if (Asset* found = Find(path)) return *found;
    throw ContentFileError(file, fmt::format("it holds no part named '{}'", part));
}

Asset& AssetDatabase::Clone(const Asset& original) {
    const TypeInfo* type = original.Type();
    if (!type || type->Kind() != TypeKind::Asset || !type->CanCreate()) {
        throw std::invalid_argument(original.TypeName() +
                                    " is not an asset type that can be copied");
    }
    // Through the content codecs, as objects are copied: only authored state travels.
    Json fields = Json::object();
    ContentWriter writer(*engine_);
    writer.WriteFields(*type, original, fields);
    std::unique_ptr<Object> created = type->Create();
    // The kind was checked above, which is what makes this downcast valid.
    std::unique_ptr<Asset> copy(static_cast<Asset*>(created.release()));
    ContentReader reader(*engine_, "a copy of '" + original.Name() + "'");
    reader.ReadFields(*type, *copy, fields);
    copy->SetName(original.Name());
    // Adopted only once its fields are read, so a failure before this destroys the copy. The empty
    // path keeps it out of the index, and Find still gives the original.
    return Adopt(std::move(copy), {});
}

Asset& AssetDatabase::LoadAssetFile(const std::string& path) {
    // Comes before the importer lookup because a part's path has to be split at its '#' to find
    // the file it belongs to.
    if (path.find('#') != std::string::npos) return LoadPart(path);
    if (const AssetImporter* importer = FindAssetImporter(path))
        return ImportAssetFile(path, *importer);
    const std::string file = CheckedPath(path, "assets");
    const Json document = ReadContentFile(root_, file);
    ContentReader reader(*engine_, file);
    if (!document.is_object())
        reader.Fail("expected an object with the asset's \"type\" and fields");
    const Json* typeName = document.contains("type") ? &document["type"] : nullptr;
    const TypeInfo* type = nullptr;
    {
        auto scope = reader.At("type");
        if (!typeName || !typeName->is_string()) reader.Fail("an asset needs a \"type\"");
        type = TypeRegistry::Instance().Find(typeName->get<std::string>());
        if (!type || type->Kind() != TypeKind::Asset) {
            reader.Fail(fmt::format("unknown asset type '{}'", typeName->get<std::string>()));
        }
        if (!type->CanCreate())
            reader.Fail(fmt::format("'{}' cannot be created (it is abstract)", type->Name()));
    }
    std::unique_ptr<Object> created = type->Create();
    std::unique_ptr<Asset> owned(static_cast<Asset*>(created.release()));
    owned->SetName(FileStem(path));
    // Known by its path before its fields are read, so assets may link to each other in a ring.
    Asset& asset = Adopt(std::move(owned), path);
    // Recorded before the fields are read, so that Load can take the asset back if reading them
    // throws.
    loadedInThisLoad_.push_back(asset.Id());
    reader.ReadFields(*type, asset, document, {"type"});
    return asset;
}

Scene& AssetDatabase::TemplateScene() {
    if (!templates_) templates_ = std::make_unique<Scene>(*engine_, "Templates");
    return *templates_;
}

SceneObject& AssetDatabase::LoadTemplate(std::string_view path) {
    const std::string key(path);
    // A path whose root object no longer exists is loaded afresh.
    if (auto it = templateByPath_.find(key); it != templateByPath_.end() && it->second)
        return *it->second;
    const std::string file = CheckedPath(path, "templates");
    // Unlike assets, templates cannot link in a ring: a root is only known by its path after the
    // whole file is read, so a second request for it meanwhile is refused.
    if (templatesLoading_.count(key)) {
        throw ContentError(file, "", "the template links to itself while it loads");
    }
    const Json document = ReadContentFile(root_, file);
    templatesLoading_.insert(key);
    std::vector<SceneObject*> roots;
    try {
        SceneReader reader(*engine_, file, TemplateScene());
        roots = reader.Read(document);
    } catch (...) {
        // Without this, a later attempt at the same template would be mistaken for a link to
        // itself.
        templatesLoading_.erase(key);
        throw;
    }
    templatesLoading_.erase(key);
    if (roots.size() != 1) {
        // The objects were already made in the shared template scene and would stay there after
        // the refusal.
        for (SceneObject* root : roots) engine_->GetLifecycle().DestroyNow(*root);
        throw ContentError(
            file, "/objects",
            fmt::format("a template has exactly one root object, this one has {}", roots.size()));
    }
    templateByPath_[key] = roots.front();
    return *roots.front();
}

std::string AssetDatabase::TemplatePathOf(const SceneObject& object) const {
    for (const auto& [path, root] : templateByPath_) {
        // Only the root itself matches; a child of a template gives an empty path.
        if (root.Get() == &object) return path;
    }
    return {};
}

Json SaveAsset(EngineCore& engine, const Asset& asset) {
    Json out = Json::object();
    const TypeInfo* type = asset.Type();
    if (!type) throw std::invalid_argument(asset.TypeName() + " is not a registered asset type");
    // The registered name, which LoadAssetFile looks up to choose the type to create.
    out["type"] = type->Name();
    ContentWriter writer(engine);
    writer.SetWritesOutputs(false);
    writer.WriteFields(*type, asset, out);
    return out;
}

}  // namespace engine
