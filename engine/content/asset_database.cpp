#include "engine/content/asset_database.h"

#include <algorithm>

#include "engine/content/content_error.h"

namespace engine {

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

void AssetDatabase::Release(Asset& asset) {
    if (!asset.Path().empty()) byPath_.erase(asset.Path());
    auto it = std::find_if(assets_.begin(), assets_.end(),
                           [&](const auto& owned) { return owned.get() == &asset; });
    if (it != assets_.end()) assets_.erase(it);
}

Asset& AssetDatabase::Load(std::string_view path) {
    if (Asset* loaded = Find(path)) return *loaded;
    throw ContentError(std::string(path), "", "asset loading is not available yet");
}

SceneObject& AssetDatabase::LoadTemplate(std::string_view path) {
    throw ContentError(std::string(path), "", "template loading is not available yet");
}

std::string AssetDatabase::TemplatePathOf(const SceneObject&) const {
    return {};
}

}  // namespace engine
