#pragma once

#include <string>

namespace CLI {
class App;
}

namespace quillrun {

struct PlayOptions {
    std::string scene = "race";
    float seconds = 60.0f;    // at most this long, headless
    float frameRate = 60.0f;  // frames per simulated second
    bool quiet = false;       // only the result, not a line each second
};

void AddPlayOptions(CLI::App& command, PlayOptions& options);
int RunPlay(const PlayOptions& options);

}  // namespace quillrun
