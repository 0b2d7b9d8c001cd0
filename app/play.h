#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/display.h"

namespace quillrun {

struct PlayOptions : WindowOptions {
    std::string contentDir;    // empty: DefaultContentDir()
    std::string dataDir;       // empty: the engine's data folder
    std::string scene;         // empty: the project's first scene, its start-up scene
    std::optional<int> level;  // start at this level (from 0) rather than the saved one
    bool noLogo = false;
    float seconds = 60.0f;      // at most this long, headless
    float frameRate = 60.0f;    // frames per simulated second
    bool quiet = false;         // only the result, not a line each second
    std::uint64_t seed = 0;     // the engine's random numbers: the same seed, the same race
    std::string recordFile;     // where to write the race's input, when set
    std::string replayFile;     // a recording to play instead of the built-in touch
    bool bot = false;           // the bot plays the player's runner
    bool secondsGiven = false;  // in a window, --seconds limits the game only when given
};

void AddPlayOptions(CLI::App& command, PlayOptions& options);
// Plays headless from a scene (the start-up scene: logo, game, level) until the level is won or
// lost, or a race without a level reaches the finish; the scenes that open, the race's progress
// and the result go to `out`, errors to `errors`. Returns the exit code: 0, 1 when the content or
// the recording to replay is refused (or the recording cannot be written), 2 for a scene the
// project lacks or an option the scene cannot serve.
//
// With `openDisplay` the game plays in a window unless `options` ask for none or no display is
// present (a screenshot is drawn off screen then): the real mouse plays, frames advance by real
// time, and it goes on until the window is closed. A screenshot run plays as headless does (the
// scripted finger, frames of 1/fps) up to the frame it draws.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& errors,
            const DisplayOpener& openDisplay = {});
int RunPlay(const PlayOptions& options, const DisplayOpener& openDisplay = {});

}  // namespace quillrun
