#pragma once

#include <string>
#include <string_view>

namespace engine {

struct ProjectSettings;

// How hard the encrypted preferences' key is to derive from the password: the interactive
// limits in the game (about 80 ms and 64 MiB, once per launch), the least ones for tests.
enum class KeyDerivation { Interactive, Minimum };

// project.json's "preferences" section:
//   "preferences": {"password": "...", "store": "preferences", "keyDerivation": "interactive"}
// `password` seals the store (15 characters: letters, digits and one symbol), and
// $QUILLFEN_PREFERENCES_PASSWORD, when set, takes its place; neither is ever logged or printed.
// `store` names the store's file in the data folder (<store>.json); `keyDerivation` is
// "interactive" or "minimum".
struct PreferencesSettings {
    static constexpr std::string_view kPasswordVariable = "QUILLFEN_PREFERENCES_PASSWORD";

    std::string password;
    std::string store = "preferences";
    KeyDerivation keyDerivation = KeyDerivation::Interactive;

    // The project's settings, the environment's password over them. Throws ContentError naming
    // project.json, the JSON path and the reason for a section that is refused.
    static PreferencesSettings Of(const ProjectSettings& project);
};

}  // namespace engine
