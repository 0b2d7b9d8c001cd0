/*
 * Keeps two tables, one of importers and one of exporters, keyed by file extension and filled at
 * run time through the Register functions. A lookup cuts the extension from the path and searches
 * its table from the front, and the first registration of an extension holds. A running importer
 * answers through AssetImport, which refuses the file by throwing or collects further assets
 * beside the main one.
 */
#include "engine/content/asset_importers.h"

#include <utility>
#include <vector>

#include "engine/content/content_error.h"
#include "engine/core/asset.h"

namespace engine {
namespace {

struct Entry {
    std::string extension;
    AssetImporter importer;
};

std::vector<Entry>& Importers() {
    // Built on the first call, so static initialisers in other sources can register in whatever
    // order they run.
    static std::vector<Entry> importers;
    return importers;
}

struct ExporterEntry {
    std::string extension;
    AssetExporter exporter;
};

std::vector<ExporterEntry>& Exporters() {
    static std::vector<ExporterEntry> exporters;
    return exporters;
}

// ".png" of "textures/logo.png"; empty when the last part of the path has no dot.
std::string_view ExtensionOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a name, not an extension: ".png" alone gives nothing, "a.tar.gz" gives
    // ".gz".
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

}  // namespace

void AssetImport::Fail(const std::string& reason) const {
    throw ContentError(displayName, "", reason);
}

void AssetImport::AddPart(std::string name, std::unique_ptr<Asset> asset) const {
    if (!parts) throw std::logic_error("this import takes no parts");
    if (name.empty() || name.find('#') != std::string::npos)
        throw std::invalid_argument("a part needs a name without '#', not '" + name + "'");
    parts->push_back(ImportedPart{std::move(name), std::move(asset)});
}

std::pair<std::string_view, std::string_view> SplitPartPath(std::string_view path) {
    const std::size_t hash = path.find('#');
    if (hash == std::string_view::npos) return {path, {}};
    // Both halves are views into `path`, split at the first '#'.
    return {path.substr(0, hash), path.substr(hash + 1)};
}

bool RegisterAssetImporter(std::string extension, AssetImporter importer) {
    for (const Entry& entry : Importers()) {
        if (entry.extension == extension) return false;
    }
    Importers().push_back(Entry{std::move(extension), std::move(importer)});
    return true;
}

const AssetImporter* FindAssetImporter(std::string_view path) {
    const std::string_view extension = ExtensionOf(path);
    if (extension.empty()) return nullptr;
    for (const Entry& entry : Importers()) {
        // Points into the vector, so a later registration can leave it dangling. Case counts:
        // ".PNG" does not find ".png".
        if (entry.extension == extension) return &entry.importer;
    }
    return nullptr;
}

bool RegisterAssetExporter(std::string extension, AssetExporter exporter) {
    for (const ExporterEntry& entry : Exporters()) {
        if (entry.extension == extension) return false;
    }
    Exporters().push_back(ExporterEntry{std::move(extension), std::move(exporter)});
    return true;
}

const AssetExporter* FindAssetExporter(std::string_view path) {
    const std::string_view extension = ExtensionOf(path);
    if (extension.empty()) return nullptr;
    for (const ExporterEntry& entry : Exporters()) {
        if (entry.extension == extension) return &entry.exporter;
    }
    return nullptr;
}

}  // namespace engine
