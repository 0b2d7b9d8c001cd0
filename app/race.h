#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace quillrun {

struct RaceOptions {
    std::string contentDir;
    bool headless = false;
    int level = 0;
    std::uint64_t seed = 0;
    bool bot = false;
    bool json = false;
    float frameRate = 60;
    float seconds = 120;
    std::string recordFile;  // where the player's input is kept, when set
    std::string ghostFile;   // a recording to race against, when set
};

void AddRaceCommand(CLI::App& app, RaceOptions& options);
// One race with no window; its result as text or JSON on `out`, errors on `errors`. Returns 0,
// 1 for refused content or a ghost file that cannot be read (or a recording that cannot be
// written), 2 for a usage error (no such level, no --headless).
int RunRaceCommand(const RaceOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
