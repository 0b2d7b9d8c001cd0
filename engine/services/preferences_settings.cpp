/*
 * Turns the project's "preferences" section into settings. Of starts from the defaults, overwrites
 * them member by member, and lets the environment's password win at the end. Any member that is
 * unknown or of the wrong kind ends the reading through Refuse, which throws with the member's
 * JSON path.
 */
#include "engine/services/preferences_settings.h"

#include <fmt/core.h>

#include <cstdlib>

#include "engine/content/content_error.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"

namespace engine {
namespace {

constexpr const char* kSection = "preferences";

// Nothing reads the constant; it exists so that its initialiser makes the call during static
// initialisation.
[[maybe_unused]] const bool kDeclared = DeclareProjectSection(kSection);

[[noreturn]] void Refuse(const std::string& member, const std::string& reason) {
    // "store" gives "/preferences/store"; an empty member points at the section itself,
    // "/preferences".
    throw ContentError("project.json", "/preferences" + (member.empty() ? "" : "/" + member),
                       reason);
}

std::string Text(const Json& section, const char* member) {
    // Indexing a const Json needs the member to exist; callers ask only for a key they have just
    // met in the section.
    const Json& value = section[member];
    if (!value.is_string()) Refuse(member, "expected a text");
    return value.get<std::string>();
}

}  // namespace

PreferencesSettings PreferencesSettings::Of(const ProjectSettings& project) {
    PreferencesSettings settings;
    if (const auto it = project.extra.find(kSection); it != project.extra.end()) {
        const Json& section = *it;
        if (!section.is_object()) Refuse("", "expected an object of preference store settings");
        for (auto member = section.begin(); member != section.end(); ++member) {
            const std::string& key = member.key();
            if (key == "password") {
                settings.password = Text(section, "password");
            } else if (key == "store") {
                settings.store = Text(section, "store");
                // One file name in the data folder, nothing that walks out of it.
                if (!CheckContentPath(settings.store).empty() ||
                    settings.store.find('/') != std::string::npos)
                    Refuse(key, "expected a file name, without folders");
            } else if (key == "keyDerivation") {
                const std::string kind = Text(section, "keyDerivation");
                if (kind == "interactive") {
                    settings.keyDerivation = KeyDerivation::Interactive;
                } else if (kind == "minimum") {
                    settings.keyDerivation = KeyDerivation::Minimum;
                } else {
                    Refuse(key,
                           fmt::format("'{}' is neither \"interactive\" nor \"minimum\"", kind));
                }
            } else {
                Refuse(key, fmt::format("unknown setting '{}'; the section may have password, "
                                        "store and keyDerivation",
                                        key));
            }
        }
    }
    // A variable that is set but empty counts as unset. The section has been checked by now, so a
    // bad password entry there is refused even when the variable would replace it.
    if (const char* password = std::getenv(kPasswordVariable.data()); password && *password)
        settings.password = password;
    return settings;
}

}  // namespace engine
