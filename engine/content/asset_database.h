#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class Engine;
class SceneObject;

// Owns the shared assets of an engine. An asset loaded from a file is loaded once per path and
// shared by every link to it.
class AssetDatabase {
  public:
    explicit AssetDatabase(Engine& engine);
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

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

    // The asset of a content path ("variables/RunnerSpeed"), loaded on first use. Throws
    // ContentError when the file is missing or refused; nothing of a refused load stays.
    Asset& Load(std::string_view path);
    // The root object of an object template ("runners/Runner"), loaded on first use. Templates
    // are inert: they never take part in the life cycle; Instantiate makes live copies.
    SceneObject& LoadTemplate(std::string_view path);
    // The path of a template root, or empty when the object is not one.
    std::string TemplatePathOf(const SceneObject& object) const;
    void Release(Asset& asset);
    std::size_t Count() const { return assets_.size(); }

  private:
    Engine* engine_;
    std::vector<std::unique_ptr<Asset>> assets_;
    std::unordered_map<std::string, Asset*> byPath_;
};

}  // namespace engine
