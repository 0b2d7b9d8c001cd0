/*
 * Adds the "prefs" command and carries it out on the player's encrypted store. Parsing the command
 * line fills a PrefsOptions with the chosen verb, key, value and folders, and RunPrefs then works
 * from that struct alone, so parsing has to come first. RunPrefs loads the project for the store's
 * settings, opens the plain preferences file, and opens the encrypted store on top of it. Reading
 * verbs answer at once, while changing verbs go on to a flush that decides the exit code.
 */
#include "app/prefs.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <ostream>

#include "app/content_dir.h"
#include "engine/content/project.h"
#include "engine/runtime/engine.h"
#include "engine/services/data_folder.h"
#include "engine/services/encrypted_player_prefs.h"
#include "engine/services/player_prefs.h"
#include "engine/services/preferences_settings.h"

namespace quillrun {

// The options and callbacks keep references to `options`, so it must outlive the parsing of `app`.
void AddPrefsCommand(CLI::App& app, PrefsOptions& options) {
    CLI::App* prefs = app.add_subcommand(
        "prefs",
        "The player's encrypted preferences: list the stored keys (as their hashes) with the "
        "values that open, get or set one, or reset them all");
    // Exactly one verb must be given, so a bare "prefs" is refused while parsing and never falls
    // back to the List default.
    prefs->require_subcommand(1);
    // Added to each verb rather than to "prefs" itself, so the folders are written after the verb,
    // as in "prefs list --data-dir DIR".
    const auto common = [&](CLI::App* verb) {
        verb->add_option("--content", options.contentDir,
                         "Content folder, whose project.json has the store's settings");
        verb->add_option("--data-dir", options.dataDir,
                         "The player's data folder (default: $QUILLFEN_DATA_DIR, else "
                         "$XDG_DATA_HOME/<product>)");
    };
    CLI::App* list = prefs->add_subcommand("list", "Every stored key's hash and its value");
    common(list);
    list->callback([&] { options.verb = PrefsOptions::Verb::List; });
    CLI::App* get = prefs->add_subcommand("get", "The value under KEY; exit 1 when there is none");
    get->add_option("KEY", options.key, "Key name")->required();
    common(get);
    get->callback([&] { options.verb = PrefsOptions::Verb::Get; });
    CLI::App* set = prefs->add_subcommand("set", "Store VALUE under KEY");
    set->add_option("KEY", options.key, "Key name")->required();
    set->add_option("VALUE", options.value, "Value, as text")->required();
    common(set);
    set->callback([&] { options.verb = PrefsOptions::Verb::Set; });
    CLI::App* reset = prefs->add_subcommand("reset", "Wipe every key of the player's preferences");
    common(reset);
    reset->callback([&] { options.verb = PrefsOptions::Verb::Reset; });
}

int RunPrefs(const PrefsOptions& options, std::ostream& out, std::ostream& errors) {
    const std::filesystem::path contentDir = ContentDir(options.contentDir);
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    engine::Engine engine;
    try {
        const engine::ProjectSettings project = engine::LoadProject(contentDir);
        const engine::PreferencesSettings settings = engine::PreferencesSettings::Of(project);
        // Checked before the data folder is asked for, so a project without a password stops here
        // with no store opened.
        if (settings.password.empty()) {
            errors << fmt::format(
                "prefs: the project sets no password for the store (\"password\" "
                "in project.json's \"preferences\", or ${})\n",
                engine::PreferencesSettings::kPasswordVariable);
            return 1;
        }
        // Must come before Ensure below, which asks the same engine for the folder.
        if (!options.dataDir.empty()) engine::DataFolder::Set(engine, options.dataDir);
        const std::filesystem::path file =
            engine::DataFolder::Ensure(engine, project.productName) / (settings.store + ".json");
        // Both stores are references obtained through `engine`, which is declared outside the try
        // block and so outlives their use.
        engine::PlayerPrefs& prefs = engine::PlayerPrefs::Open(engine, file);
        engine::EncryptedPlayerPrefs& store = engine::EncryptedPlayerPrefs::Open(
            engine, prefs, settings.password, project.productName + "-" + settings.password,
            settings.keyDerivation);
        switch (options.verb) {
            case PrefsOptions::Verb::List:
                // An entry whose value cannot be opened still shows its hash, and the exit code
                // stays 0.
                for (const auto& entry : store.List())
                    out << entry.storedKey << "  " << entry.value.value_or("(cannot be opened)")
                        << '\n';
                return 0;
            case PrefsOptions::Verb::Get:
                if (const auto value = store.GetString(options.key)) {
                    out << *value << '\n';
                    return 0;
                }
                errors << fmt::format("prefs: no value under '{}'\n", options.key);
                return 1;
            case PrefsOptions::Verb::Set:
                store.SetString(options.key, options.value);
                break;
            case PrefsOptions::Verb::Reset:
                store.DeleteAll();
                break;
        }
        // Only Set and Reset get here, since List and Get have returned. Their change counts as
        // done only once the flush succeeds.
        if (!prefs.Flush()) return 1;  // the log says why
        return 0;
    } catch (const std::exception& error) {
        errors << "prefs: " << Describe(error) << '\n';
        return 1;
    }
}

}  // namespace quillrun
