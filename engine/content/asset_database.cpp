#include "engine/content/asset_database.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/content/content_error.h"
#include "engine/content/content_io.h"
#include "engine/content/json_file.h"
#include "engine/content/scene_file.h"
#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

std::string CheckedPath(std::string_view path, const char* folder) {
    const std::string file = std::string(folder) + "/" + std::string(path) + ".json";
    if (const std::string refused = CheckContentPath(path); !refused.empty()) {
        throw ContentFileError(file, refused);
    }
    return file;
}

std::string FileStem(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

AssetDatabase::AssetDatabase(Engine& engine) : engine_(&engine) {}

AssetDatabase::~AssetDatabase() = default;

Asset& AssetDatabase::Adopt(std::unique_ptr<Asset> asset, std::string path) {
    Asset& adopted = *asset;
    adopted.path_ = path;
    if (!path.empty()) byPath_[std::move(path)] = &adopted;
    assets_.push_back(std::move(asset));
    return adopted;
}

Asset* AssetDatabase::Find(std::string_view path) const {
    auto it = byPath_.find(std::string(path));
    return it == byPath_.end() ? nullptr : it->second;
}

bool AssetDatabase::AssignPath(Asset& asset, std::string path) {
    if (Asset* holder = Find(path)) return holder == &asset;
    if (!asset.Path().empty()) byPath_.erase(asset.Path());
    asset.path_ = path;
    byPath_[std::move(path)] = &asset;
    return true;
}

void AssetDatabase::Release(Asset& asset) {
    if (!asset.Path().empty()) byPath_.erase(asset.Path());
    auto it = std::find_if(assets_.begin(), assets_.end(),
                           [&](const auto& owned) { return owned.get() == &asset; });
    if (it != assets_.end()) assets_.erase(it);
}

Asset& AssetDatabase::Load(std::string_view path) {
    if (Asset* loaded = Find(path)) return *loaded;
    ++loadDepth_;
    try {
        Asset& asset = LoadAssetFile(std::string(path));
        if (--loadDepth_ == 0) loadedInThisLoad_.clear();
        return asset;
    } catch (...) {
        if (--loadDepth_ == 0) {
            for (ObjectId id : loadedInThisLoad_) {
                if (auto* asset = dynamic_cast<Asset*>(ObjectTable::Find(id))) Release(*asset);
            }
            loadedInThisLoad_.clear();
        }
        throw;
    }
}

Asset& AssetDatabase::LoadAssetFile(const std::string& path) {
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
    if (auto it = templateByPath_.find(key); it != templateByPath_.end() && it->second)
        return *it->second;
    const std::string file = CheckedPath(path, "templates");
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
        templatesLoading_.erase(key);
        throw;
    }
    templatesLoading_.erase(key);
    if (roots.size() != 1) {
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
        if (root.Get() == &object) return path;
    }
    return {};
}

Json SaveAsset(Engine& engine, const Asset& asset) {
    Json out = Json::object();
    const TypeInfo* type = asset.Type();
    if (!type) throw std::invalid_argument(asset.TypeName() + " is not a registered asset type");
    out["type"] = type->Name();
    ContentWriter writer(engine);
    writer.WriteFields(*type, asset, out);
    return out;
}

}  // namespace engine
