#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/display.h"

namespace quillrun {

struct RaceOptions {
    std::string contentDir;
    WindowOptions window;  // its --headless races with none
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
// One race, in a window that `openDisplay` opens or with none (--headless); its result as text or
// JSON on `out`, errors on `errors`. In the window the mouse plays the player's runner (or the
// bot), in real time, until every runner is home, the time is up or the window is closed; a
// screenshot run plays as headless does up to the frame it writes, and ends there. Returns 0, 1
// for refused content, a ghost file that cannot be read (or a recording or screenshot that cannot
// be written) or no window to race in, 2 for a usage error (no such level).
int RunRaceCommand(const RaceOptions& options, std::ostream& out, std::ostream& errors,
                   const DisplayOpener& openDisplay = {});

}  // namespace quillrun
