/*
 * Picks the folder for a product's files by trying sources in a fixed order, and creates it only
 * on request. Of computes a path without touching the disk, Set stores an override among the
 * engine's services that Of consults first, and Ensure builds on Of.
 */
#include "engine/services/data_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "engine/core/engine_core.h"

namespace engine {
namespace {

// The folder an engine was pointed at, kept among its single instances.
struct ChosenDataFolder {
    std::filesystem::path folder;
};

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path DataFolder::Of(const EngineCore& engine, const std::string& product) {
    if (const auto* chosen = engine.Services().Get<ChosenDataFolder>();
        chosen && !chosen->folder.empty())
        return chosen->folder;
    if (auto folder = FromEnvironment("QUILLFEN_DATA_DIR"); !folder.empty()) return folder;
    // A relative XDG_DATA_HOME is skipped, and so is an unset one, since an empty path is not
    // absolute. With XDG_DATA_HOME=data, HOME=/home/u and product "demo", the result is
    // /home/u/.local/share/demo.
    if (auto base = FromEnvironment("XDG_DATA_HOME"); base.is_absolute()) return base / product;
    if (auto home = FromEnvironment("HOME"); !home.empty())
        return home / ".local" / "share" / product;
    return std::filesystem::current_path() / product;
}

void DataFolder::Set(EngineCore& engine, std::filesystem::path folder) {
    engine.Services().Emplace<ChosenDataFolder>().folder = std::move(folder);
}

std::filesystem::path DataFolder::Ensure(const EngineCore& engine, const std::string& product) {
    const std::filesystem::path folder = Of(engine, product);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error(folder.string() + ": " + error.message());
    if (!std::filesystem::is_directory(folder, error))
        throw std::runtime_error(folder.string() + ": it is not a folder");
    return folder;
}

}  // namespace engine
