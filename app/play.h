#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace CLI {
class App;
}
namespace engine {
class Engine;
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
    bool bot = false;         // the bot plays the player's runner
    // The window's: none at all (--headless), else one when a display is present or a
    // screenshot is asked for.
    bool headless = false;
    std::string screenshotFile;  // a PNG of the frame drawn at screenshotAt seconds of game time
    float screenshotAt = 0;
    int width = 1280, height = 720;
    bool vsync = true;
    bool secondsGiven = false;  // in a window, --seconds limits the game only when given
};

// Where a game that plays in a window is shown. quillrun's window provides it; headless there is
// none, and the game runs as it always has.
class PlayDisplay {
public:
    virtual ~PlayDisplay() = default;
    // Before each frame: takes the window's events. False once the player has closed it (the
    // preferences are flushed by then).
    virtual bool BeginFrame() = 0;
    // How far the next frame advances the game: the real time since the last frame.
    virtual float FrameTime() = 0;
    // After each frame: shows what it drew.
    virtual void EndFrame() = 0;
    // Writes the frame just drawn, not yet shown, as a PNG file; false with `error` saying why.
    virtual bool Screenshot(const std::string& file, std::string& error) = 0;
    // What drawing the last frame took: "12 draw calls, 30 state changes, 4,000 triangles".
    virtual std::string FrameCost() const = 0;
};

// Opens the display of a game about to play in `engine`; null with `error` saying why when
// none can be opened.
using DisplayOpener = std::function<std::unique_ptr<PlayDisplay>(
    engine::Engine& engine, const PlayOptions& options, std::string& error)>;

// Whether a desktop to open a window on is present: an X or Wayland display, or a video driver
// named for SDL ("offscreen" draws with none).
bool DisplayPresent();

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
