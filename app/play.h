#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace quillrun {

struct PlayOptions {
    std::string contentDir;    // empty: DefaultContentDir()
    std::string dataDir;       // empty: the engine's data folder
    std::string scene;         // empty: the project's first scene, its start-up scene
    std::optional<int> level;  // start at this level (from 0) rather than the saved one
    bool noLogo = false;
    float seconds = 60.0f;    // at most this long, headless
    float frameRate = 60.0f;  // frames per simulated second
    bool quiet = false;       // only the result, not a line each second
    std::uint64_t seed = 0;   // the engine's random numbers: the same seed, the same race
    std::string recordFile;   // where to write the race's input, when set
    std::string replayFile;   // a recording to play instead of the built-in touch
};

void AddPlayOptions(CLI::App& command, PlayOptions& options);
// Plays headless from a scene (the start-up scene: logo, game, level) until the level is won or
// lost, or a race without a level reaches the finish; the scenes that open, the race's progress
// and the result go to `out`, errors to `errors`. Returns the exit code: 0, 1 when the content or
// the recording to replay is refused (or the recording cannot be written), 2 for a scene the
// project lacks or an option the scene cannot serve.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& errors);
int RunPlay(const PlayOptions& options);

}  // namespace quillrun
