#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class EngineCore;
}

namespace Quillfen::GameTemplate {

// The encrypted preferences store of an engine, which the life-cycle manager opens at start-up.
// Before it is open, reads give their fallbacks and writes are dropped, each with an error.
class PreferencesStore {
public:
    static std::optional<std::string> GetString(engine::EngineCore& engine, std::string_view key);
    static int GetInt(engine::EngineCore& engine, std::string_view key, int fallback);
    static void SetString(engine::EngineCore& engine, std::string_view key, std::string_view value);
    static void SetInt(engine::EngineCore& engine, std::string_view key, int value);
    // Every key of the player's preferences, the store's and any other.
    static void DeleteAll(engine::EngineCore& engine);
};

}  // namespace Quillfen::GameTemplate
