#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Asset;
class EngineCore;

// An asset that a file holds beside its main one (a model's meshes and materials), by the name
// that follows '#' in its path: "models/Runner.glb#meshes/Body".
struct ImportedPart {
    std::string name;
    std::unique_ptr<Asset> asset;
};

// What an importer is given: the file on disk, the name to use in error messages
// ("assets/textures/logo.png") and the engine the asset will live in.
struct AssetImport {
    const std::filesystem::path& file;
    const std::string& displayName;
    EngineCore& engine;
    // Where AddPart puts the parts; the database adopts them with the main asset.
    std::vector<ImportedPart>* parts = nullptr;

    // Refuses the file with a ContentError naming it.
    [[noreturn]] void Fail(const std::string& reason) const;
    // Hands over a further asset of the file, which links reach as "<path>#<name>". Part names
    // are not empty and hold no '#'.
    void AddPart(std::string name, std::unique_ptr<Asset> asset) const;
};

// Makes an asset from a file that is not an asset's JSON (a PNG texture, a font, a height map,
// a video, navigation data). Throws (ContentError, or any std::exception, which becomes one)
// when the file is refused.
using AssetImporter = std::function<std::unique_ptr<Asset>(const AssetImport&)>;

// Assets whose path ends in `extension` (".png") are made by `importer`; every other asset path
// names an asset's JSON file. Meant for static initialisers next to the asset class; false when
// the extension is taken.
bool RegisterAssetImporter(std::string extension, AssetImporter importer);
// The importer of the path's extension, or null when the path names a JSON asset.
const AssetImporter* FindAssetImporter(std::string_view path);

// "models/Runner.glb" and "meshes/Body" of "models/Runner.glb#meshes/Body"; the part is empty for
// a path without '#'.
std::pair<std::string_view, std::string_view> SplitPartPath(std::string_view path);

// The reverse of an importer, for assets that tools change and write back (a painted height
// map): the file's bytes for an asset of the extension's kind.
using AssetExporter = std::function<std::string(const Asset&)>;
bool RegisterAssetExporter(std::string extension, AssetExporter exporter);
// The exporter of the path's extension, or null.
const AssetExporter* FindAssetExporter(std::string_view path);

}  // namespace engine
