#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/content/asset_importers.h"
#include "engine/content/content_io.h"
#include "engine/core/asset.h"
#include "engine/core/ref.h"

namespace engine {

class EngineCore;
class Scene;
class SceneObject;

// Owns the shared assets of an engine and its object templates. An asset or template loaded from
// a file is loaded once per path and shared by every link to it. It is the engine's single
// instance of its kind (EngineCore::Services), which is how content finds it.
class AssetDatabase {
public:
    explicit AssetDatabase(EngineCore& engine);
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // Assets load from <root>/assets/<path>.json and templates from <root>/templates/<path>.json.
    void SetContentRoot(std::filesystem::path root) { root_ = std::move(root); }
    const std::filesystem::path& ContentRoot() const { return root_; }

    // A new asset owned by the database but tied to no file.
    template <class T, class... Args>
    T& Create(std::string name = {}, Args&&... args) {
        auto asset = std::make_unique<T>(std::forward<Args>(args)...);
        asset->SetName(std::move(name));
        return static_cast<T&>(Adopt(std::move(asset), {}));
    }

    // Takes ownership; a non-empty path makes it the asset of that path.
    Asset& Adopt(std::unique_ptr<Asset> asset, std::string path);
    Asset* Find(std::string_view path) const;
    // Makes an asset made in code the asset of a content path, so that links to it are saved
    // as "asset:path". Refused (false) when another asset has the path.
    bool AssignPath(Asset& asset, std::string path);
    void Release(Asset& asset);
    std::size_t Count() const { return assets_.size(); }
    // Every asset it holds, in the order it took them (tools that save what changed).
    std::vector<Asset*> All() const;

    // The asset of a content path ("variables/RunnerSpeed"), loaded on first use from
    // <root>/assets/<path>.json, or, when the path ends in an extension that an importer took
    // (RegisterAssetImporter: "textures/logo.png"), made by that importer from the file itself;
    // "models/Runner.glb#meshes/Body" is a part the importer made of that file beside its main
    // asset, loaded with it.
    // Throws ContentError when the file is missing or refused; a refused load leaves no asset
    // behind, neither its own nor those first loaded for it.
    Asset& Load(std::string_view path);

    // A new asset of the original's type with a copy of its authored fields, owned by the
    // database and tied to no file: per-instance state where the original is shared. Links to
    // other objects keep their targets. Throws std::invalid_argument for an unregistered type.
    Asset& Clone(const Asset& original);
    template <class T>
    requires std::is_base_of_v<Asset, T> T& Clone(const T& original) {
        return static_cast<T&>(Clone(static_cast<const Asset&>(original)));
    }
    // The root object of an object template ("runners/Runner"), loaded on first use. Templates
    // are inert: they never take part in the life cycle; Instantiate makes live copies.
    SceneObject& LoadTemplate(std::string_view path);
    // The path of a template root, or empty when the object is not one.
    std::string TemplatePathOf(const SceneObject& object) const;

private:
    Asset& LoadAssetFile(const std::string& path);
    Asset& ImportAssetFile(const std::string& path, const AssetImporter& importer);
    Asset& LoadPart(const std::string& path);
    Scene& TemplateScene();

    EngineCore* engine_;
    std::filesystem::path root_;
    std::vector<std::unique_ptr<Asset>> assets_;
    std::unordered_map<std::string, Asset*> byPath_;
    // Loads in progress: what to take back if the outermost one is refused.
    int loadDepth_ = 0;
    std::vector<ObjectId> loadedInThisLoad_;
    std::unique_ptr<Scene> templates_;
    std::unordered_map<std::string, Ref<SceneObject>> templateByPath_;
    std::set<std::string> templatesLoading_;
};

// An asset in its file form: {"type": ..., and its authored fields}.
Json SaveAsset(EngineCore& engine, const Asset& asset);

}  // namespace engine
