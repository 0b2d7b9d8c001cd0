/*
 * Runs one race from the command line and reports its result. AddRaceCommand binds the arguments
 * to a RaceOptions, and RunRaceCommand checks them, gathers a RaceSetup and hands it to RunRace.
 * When a window is wanted, a WindowRaceView goes along in the setup to open the display, pace the
 * frames and remember how the window ended. That memory is read after the race to choose between
 * failure, a notice and a plain result.
 */
#include "app/race.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "app/content_dir.h"
#include "app/headless_race.h"
#include "app/number_checks.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"

namespace quillrun {
namespace {

// For a command line that cannot be served, such as a missing level or output folder; other
// failures return 1.
constexpr int kUsageError = 2;

// Quiet: the game's own log says only what went wrong, on stderr.
struct QuietLog {
    QuietLog() { engine::Log::SetConsoleLevel(engine::LogLevel::Warning); }
    // Runs on each way out of the scope that holds the guard, early returns and exceptions
    // included, and leaves the console at Info.
    ~QuietLog() { engine::Log::SetConsoleLevel(engine::LogLevel::Info); }
};

// The race in a window: the mouse plays in real time, unless a screenshot is drawn, which plays
// as headless does up to its frame.
class WindowRaceView : public RaceView {
public:
    // Keeps references only: the options, the opener and both streams must outlive the view.
    WindowRaceView(const WindowOptions& options, const DisplayOpener& open, std::ostream& said,
                   std::ostream& errors)
        : options_(options), open_(open), said_(said), errors_(errors) {}

    bool PlayerPlays() const override { return !options_.Shooting(); }
    // The display has to exist before `frames_`, which is built on it. The product name is copied
    // here because EndFrame needs it and is not given the engine. A failure to open is thrown, and
    // RunRaceCommand turns it into exit code 1.
    void Open(engine::Engine& race) override {
        std::string why;
        display_ = open_(race, options_, why);
        if (!display_) throw std::runtime_error("race: no window to race in: " + why);
        product_ = race.Project().productName;
        frames_.emplace(*display_, options_);
    }
    // An empty result means there is no further frame to play; otherwise it is the time this frame
    // should advance, chosen by `frames_` with `fixed` as its input.
    std::optional<float> BeginFrame(float fixed) override {
        if (!frames_->Begin()) return std::nullopt;
        return frames_->FrameTime(fixed);
    }
    // True only while the frame was simply shown; every other end, failure included, gives false.
    // The race time is kept because Close is not told it.
    bool EndFrame(double raceSeconds) override {
        lastSeconds_ = raceSeconds;
        end_ = frames_->Finish(raceSeconds, product_, said_, errors_);
        return end_ == DisplayFrames::End::Shown;
    }
    // What the window has to tell is copied out before `frames_` goes, since RunRaceCommand asks
    // for it after the race. `frames_` is released before the display it was built on. If Open
    // threw, or Close has already run, `frames_` is empty and the flags keep their values.
    void Close() override {
        if (frames_) {
            closed_ = frames_->Closed();
            missed_ = frames_->MissedShot(lastSeconds_, errors_);
        }
        frames_.reset();
        display_.reset();
    }

    bool Failed() const { return end_ == DisplayFrames::End::Failed; }
    bool Closed() const { return closed_; }
    bool MissedShot() const { return missed_; }

private:
    const WindowOptions& options_;
    const DisplayOpener& open_;
    std::ostream& said_;
    std::ostream& errors_;
    std::string product_;
    std::unique_ptr<PlayDisplay> display_;
    // Declared after `display_` so that it is also destroyed first when the view goes without a
    // Close.
    std::optional<DisplayFrames> frames_;
    DisplayFrames::End end_ = DisplayFrames::End::Shown;
    bool closed_ = false, missed_ = false;
    double lastSeconds_ = 0;
};

// Why the race cannot have the window it asks for, or an empty text.
std::string NoWindow(const RaceOptions& options, const DisplayOpener& openDisplay) {
    // Headless needs neither an opener nor a display. A screenshot run still needs the opener but
    // is let past the display check, as it draws off screen.
    if (options.window.headless) return {};
    if (!openDisplay) return "race: this program has no window: race with --headless";
    if (!options.window.Shooting() && !DisplayPresent())
        return "race: no display to open a window on: race with --headless, or draw off screen "
               "with SDL_VIDEODRIVER=offscreen";
    return {};
}

}  // namespace

// Limits are enforced while parsing, so RunRaceCommand uses the numbers without checking them
// again. `options` is bound by reference and must live until parsing is over.
void AddRaceCommand(CLI::App& app, RaceOptions& options) {
    CLI::App* race = app.add_subcommand(
        "race",
        "Race one level in a window (the mouse as the finger) or with none, and say how it went");
    race->add_option("--content", options.contentDir,
                     "Content folder (default: $QUILLFEN_CONTENT_DIR, else ./content when it has "
                     "a project.json, else the built-in content)");
    race->add_option("--level", options.level, "The level to race, counted from 0")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    race->add_option("--seed", options.seed,
                     "Seed of every random choice: the same seed gives the same race")
        ->check(WholeNumber())
        ->capture_default_str();
    race->add_flag("--bot", options.bot,
                   "Let the bot play the player's runner (else the mouse in the window, and "
                   "headless the headless finger: held down, lifted every four seconds)");
    race->add_flag("--json", options.json,
                   "Print the result as one JSON document (docs/race-json.md)");
    race->add_option("--fps", options.frameRate,
                     "Frames per simulated second, headless and up to a screenshot (in the window "
                     "frames follow the display)")
        ->check(FiniteNumber() & CLI::Range(1.0f, 1000.0f))
        ->capture_default_str();
    race->add_option("--seconds", options.seconds,
                     "Simulated seconds at most: runners not home by then are placed by how far "
                     "they came")
        ->check(FiniteNumber() & CLI::Range(1.0f, 3600.0f))
        ->capture_default_str();
    race->add_option("--record", options.recordFile,
                     "Keep the player's input of the race in FILE, to race against as a ghost");
    race->add_option("--ghost", options.ghostFile,
                     "Race against a runner that replays a recording made with --record, shown "
                     "see-through in the window; the result gives its time");
    AddWindowOptions(*race, options.window,
                     "Race with no window, as tests and batch runs do: the player's runner is "
                     "played by the headless finger or the bot");
}

// Everything that can be refused beforehand is refused before the race starts: content, output
// folders, window, level and ghost, in that order. The setup holds pointers to locals of this
// function, which therefore have to stay in place until RunRace returns.
int RunRaceCommand(const RaceOptions& options, std::ostream& out, std::ostream& errors,
                   const DisplayOpener& openDisplay) {
    const std::filesystem::path contentDir = ContentDir(options.contentDir);
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    // Looks for the output folders now, so that a long race is not run only to find that its file
    // has nowhere to go. Options left empty are skipped.
    for (const auto& [option, file] : {std::pair{"--record", options.recordFile},
                                       std::pair{"--screenshot", options.window.screenshotFile}}) {
        if (file.empty()) continue;
        if (const std::string missing = MissingFolder(option, file); !missing.empty()) {
            errors << missing << '\n';
            return kUsageError;
        }
    }
    if (const std::string why = NoWindow(options, openDisplay); !why.empty()) {
        errors << why << '\n';
        return 1;
    }
    // Set before the project loads, so that loading is quiet too.
    QuietLog quiet;
    RaceSetup setup;
    try {
        setup.project = engine::LoadProject(contentDir);
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    try {
        // Has its own try block because a level the project lacks is a usage error and returns 2,
        // while content that fails to load returns 1.
        setup.scene = LevelScene(setup.project, options.level);
    } catch (const std::exception& error) {
        errors << "--level: " << Describe(error) << '\n';
        return kUsageError;
    }
    std::optional<engine::InputRecording> ghost;
    if (!options.ghostFile.empty()) {
        try {
            ghost = engine::InputRecording::Load(options.ghostFile);
        } catch (const engine::InputRecordingError& error) {
            errors << "--ghost: " << error.what() << '\n';
            return 1;
        }
        // A ghost runs its own race beside this one: on another track it would mean nothing.
        if (ghost->header.level != setup.scene) {
            errors << fmt::format("--ghost: {} was recorded on '{}', not on level {} ('{}')\n",
                                  options.ghostFile, ghost->header.level, options.level,
                                  setup.scene);
            return 1;
        }
        // Points into the local optional, and stays null when no ghost was asked for.
        setup.ghost = &*ghost;
    }
    std::optional<engine::InputRecorder> recorder;
    if (!options.recordFile.empty()) {
        // The scene name stored here is what a later --ghost run compares with its own scene, so a
        // recording made on one level is refused on another.
        recorder.emplace(engine::InputRecordingHeader{engine::InputRecording::kFormatVersion,
                                                      setup.scene, options.seed});
        setup.recorder = &*recorder;
    }
    setup.level = options.level;
    setup.seed = options.seed;
    setup.bot = options.bot;
    setup.frameRate = options.frameRate;
    setup.maxSeconds = options.seconds;
    // The screenshot's line keeps out of the way of the JSON document.
    std::optional<WindowRaceView> window;
    if (!options.window.headless)
        window.emplace(options.window, openDisplay, options.json ? errors : out, errors);
    // A null view means a race without a window.
    setup.view = window ? &*window : nullptr;
    RaceResult result;
    try {
        // An exception from the view's Open also arrives here when no window could be opened.
        result = RunRace(setup);
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    // A failed window or a missed screenshot ends the command before the recording is saved or a
    // result is printed.
    if (window && (window->Failed() || window->MissedShot())) return 1;
    // Closing the window early is not a failure: the recording is still saved, the result printed
    // and 0 returned. The notice goes to `errors`, which keeps `out` to the result; closing after
    // 12.34 seconds reads "12.3 s".
    if (window && window->Closed()) {
        errors << fmt::format(
            "race: the window was closed after {:.1f} s: the runners not home are placed by how "
            "far they came\n",
            result.seconds);
    }
    // Saved before the result is printed, so a recording that cannot be written gives exit code 1
    // and no result on `out`.
    if (recorder) {
        try {
            recorder->Recording().Save(options.recordFile);
        } catch (const std::exception& error) {
            errors << "--record: " << error.what() << '\n';
            return 1;
        }
    }
    out << (options.json ? ToJson(result) : ToText(result));
    return 0;
}

}  // namespace quillrun
