#pragma once

#include <filesystem>
#include <string>

namespace engine {

class EngineCore;

// Where the game keeps what it writes for its player (preferences, saves, analytics queues):
// one folder per product in the user's data folder. Each engine has its own, which a test or a
// --data-dir option may point elsewhere.
class DataFolder {
public:
    // The engine's data folder: the one set for it, else $QUILLFEN_DATA_DIR, else
    // $XDG_DATA_HOME/<product>/, else ~/.local/share/<product>/. Not made until Ensure.
    static std::filesystem::path Of(const EngineCore& engine, const std::string& product);
    // Points the engine at another folder (an empty path goes back to the default).
    static void Set(EngineCore& engine, std::filesystem::path folder);
    // The folder, made with its parents if it is missing. Throws std::runtime_error naming the
    // folder and the reason when it cannot be made or is not a folder.
    static std::filesystem::path Ensure(const EngineCore& engine, const std::string& product);
};

}  // namespace engine
