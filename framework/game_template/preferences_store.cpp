/*
 * Guards every access to an engine's encrypted preferences with a lookup of the open store. Each
 * public method goes through Store, which yields the store or logs which key was not read, saved
 * or deleted; the method then returns its fallback or does nothing. None of them opens the store,
 * so that must have happened before.
 */
#include "framework/game_template/preferences_store.h"

#include <fmt/core.h>

#include "engine/core/log.h"
#include "engine/services/encrypted_player_prefs.h"

namespace Quillfen::GameTemplate {
namespace {

// Looks the store up on each call instead of keeping it, so one opened later is found by the next
// access. Callers must test for null.
engine::EncryptedPlayerPrefs* Store(engine::EngineCore& engine, std::string_view key,
                                    const char* what) {
    engine::EncryptedPlayerPrefs* store = engine::EncryptedPlayerPrefs::Find(engine);
    if (!store) {
        engine::Log::Error(fmt::format(
            "the preferences store is not open (the life-cycle manager opens it at start-up): "
            "'{}' is not {}",
            key, what));
    }
    return store;
}

}  // namespace

std::optional<std::string> PreferencesStore::GetString(engine::EngineCore& engine,
                                                       std::string_view key) {
    auto* store = Store(engine, key, "read");
    return store ? store->GetString(key) : std::nullopt;
}

int PreferencesStore::GetInt(engine::EngineCore& engine, std::string_view key, int fallback) {
    auto* store = Store(engine, key, "read");
    return store ? store->GetInt(key, fallback) : fallback;
}

void PreferencesStore::SetString(engine::EngineCore& engine, std::string_view key,
                                 std::string_view value) {
    if (auto* store = Store(engine, key, "saved")) store->SetString(key, value);
}

void PreferencesStore::SetInt(engine::EngineCore& engine, std::string_view key, int value) {
    if (auto* store = Store(engine, key, "saved")) store->SetInt(key, value);
}

void PreferencesStore::DeleteAll(engine::EngineCore& engine) {
    if (auto* store = Store(engine, "every key", "deleted")) store->DeleteAll();
}

}  // namespace Quillfen::GameTemplate
