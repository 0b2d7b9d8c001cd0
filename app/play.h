#pragma once

#include <string>

namespace CLI {
class App;
}

namespace quillrun {

struct PlayOptions {
    float seconds = 5.0f;     // how long to run headless
    float frameRate = 60.0f;  // frames per simulated second
};

void AddPlayOptions(CLI::App& command, PlayOptions& options);
int RunPlay(const PlayOptions& options);

}  // namespace quillrun
