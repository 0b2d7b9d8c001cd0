#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace CLI {
class App;
}
namespace engine {
class Engine;
}

// The window a command shows its game in, as play and race open it, and the frames it paces.
namespace quillrun {

struct WindowOptions {
    // None at all (--headless), else one when a display is present or a screenshot is asked for.
    bool headless = false;
    std::string screenshotFile;  // a PNG of the frame drawn at screenshotAt seconds of game time
    float screenshotAt = 0;
    int width = 1280, height = 720;
    bool vsync = true;

    bool Shooting() const { return !screenshotFile.empty(); }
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
    engine::Engine& engine, const WindowOptions& options, std::string& error)>;

// Whether a desktop to open a window on is present: an X or Wayland display, or a video driver
// named for SDL ("offscreen" draws with none).
bool DisplayPresent();

// --headless (described by `headlessHelp`), --screenshot, --at, --size and --vsync.
void AddWindowOptions(CLI::App& command, WindowOptions& options, const std::string& headlessHelp);

// Why a file cannot be written where `option` names it ("--record: the folder /x does not
// exist"), or an empty text.
std::string MissingFolder(const std::string& option, const std::string& file);

// The frames of a game shown in a window, a call before and after each: the window's events
// first, then the time the frame advances (real time, or for a screenshot a fixed frame, as
// headless), last the frame shown or, at the screenshot's game time, written to its file, which
// ends the run.
class DisplayFrames {
public:
    DisplayFrames(PlayDisplay& display, const WindowOptions& options)
        : display_(display), options_(options) {}

    // False once the window has been closed.
    bool Begin();
    bool Closed() const { return closed_; }
    // How far the frame advances the game: the real time since the last, or `fixed`.
    float FrameTime(float fixed) { return options_.Shooting() ? fixed : display_.FrameTime(); }

    enum class End { Shown, Shot, Failed };
    // After a frame that brought game time to `gameTime`: shown, or once the screenshot's time
    // has come, written, saying so on `said` ("quillrun: the frame at 2.00 s written to F (...)"),
    // or why not on `errors`.
    End Finish(double gameTime, const std::string& product, std::ostream& said,
               std::ostream& errors);
    // After the last frame: true, saying so on `errors`, when a screenshot was asked for and the
    // run ended before its time.
    bool MissedShot(double gameTime, std::ostream& errors) const;

private:
    PlayDisplay& display_;
    const WindowOptions& options_;
    bool closed_ = false;
    bool shot_ = false;
};

}  // namespace quillrun
