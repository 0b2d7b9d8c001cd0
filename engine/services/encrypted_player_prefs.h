#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/preferences_settings.h"

namespace engine {

class EngineCore;
class PlayerPrefs;

// The encrypted preferences store: text values by key over the player's preferences, sealed
// with a key derived from a password and a salt.
//
// The key is derived with Argon2id once, when the store opens. A key name is stored as its keyed
// hash, so the file does not say what it holds; each value is sealed with XChaCha20-Poly1305
// under a fresh nonce, with the name it is stored under as associated data, so a value copied
// under another key does not open (and support can still open every value it lists). The file's
// attributes record the cipher, the key derivation and its limits, and a sealed check value that
// tells the right key from a wrong one.
//
// A value that does not open (damaged, or moved from another key) reads as absent, with one
// warning naming the key's hash. A file whose attributes do not fit this store (another
// password, other limits, damage) is set aside as the player's preferences set aside a file they
// cannot read, and the store starts empty.
class EncryptedPlayerPrefs {
public:
    // The names of the attributes it keeps in the preferences file.
    static constexpr std::string_view kCipherAttribute = "cipher";
    static constexpr std::string_view kKeyDerivationAttribute = "keyDerivation";
    static constexpr std::string_view kOpsLimitAttribute = "opsLimit";
    static constexpr std::string_view kMemLimitAttribute = "memLimit";
    static constexpr std::string_view kCheckAttribute = "check";

    // Derives the key and takes the preferences' file as it is, or sets it aside.
    EncryptedPlayerPrefs(PlayerPrefs& prefs, std::string_view password, std::string_view salt,
                         KeyDerivation limits);
    ~EncryptedPlayerPrefs();
    EncryptedPlayerPrefs(const EncryptedPlayerPrefs&) = delete;
    EncryptedPlayerPrefs& operator=(const EncryptedPlayerPrefs&) = delete;

    // Opens the engine's store over its player preferences, once: a second call gives the store
    // already open.
    static EncryptedPlayerPrefs& Open(EngineCore& engine, PlayerPrefs& prefs,
                                      std::string_view password, std::string_view salt,
                                      KeyDerivation limits);
    // The engine's store, or null before Open.
    static EncryptedPlayerPrefs* Find(const EngineCore& engine);

    bool HasKey(std::string_view key) const;
    // The value under the key; absent when there is none or it does not open.
    std::optional<std::string> GetString(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view fallback) const;
    // The value read as a decimal integer; `fallback` when absent or not one.
    int GetInt(std::string_view key, int fallback) const;
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void DeleteKey(std::string_view key);
    // Wipes every key of the player's preferences, this store's and any other.
    void DeleteAll();

    // The name a key is stored under: its keyed hash, in hexadecimal.
    std::string HashOf(std::string_view key) const;

    // For support: every key of the preferences, and its value when it opens as one of ours.
    struct Entry {
        std::string storedKey;
        std::optional<std::string> value;
    };
    std::vector<Entry> List() const;

    PlayerPrefs& Prefs() const { return *prefs_; }

private:
    static constexpr std::size_t kKeyBytes = 32;
    using Key = std::array<unsigned char, kKeyBytes>;

    void TakeOrSetAside();
    void WriteAttributes();
    std::string Seal(std::string_view plain, std::string_view associated) const;
    std::optional<std::string> Open(std::string_view sealed, std::string_view associated) const;
    void WarnOnce(const std::string& storedKey) const;

    PlayerPrefs* prefs_;
    KeyDerivation limits_;
    Key valueKey_{};
    Key nameKey_{};
    mutable std::set<std::string> warned_;
};

}  // namespace engine
