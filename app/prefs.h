#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace quillrun {

// quillrun prefs list|get KEY|set KEY VALUE|reset: the encrypted preferences store of the
// player's data folder, for support and tests.
struct PrefsOptions {
    std::string contentDir;  // empty: DefaultContentDir()
    std::string dataDir;     // empty: the engine's data folder
    std::string key;
    std::string value;
    enum class Verb { List, Get, Set, Reset } verb = Verb::List;
};

void AddPrefsCommand(CLI::App& app, PrefsOptions& options);
// Returns the exit code: 0, 1 when the store cannot open or has no value under the key.
int RunPrefs(const PrefsOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
