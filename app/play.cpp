/*
 * Plays the game from the command line, headless or in a window, and tells how it went. RunPlay
 * settles scene, seed and frame count from the options or a recording, builds the engine, and sets
 * up input and a HeadlessPlayer before it loads the first scene. From then on the player hears of
 * each scene that opens, hooks up its runners and level, and keeps the level's start and outcome,
 * which the frame loop reads after each tick to print progress or to end the run. Once that loop
 * is entered, the ways out go through one closing step that prints the counts and saves a
 * recording.
 */
#include "app/play.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <vector>

#include "app/content_dir.h"
#include "app/number_checks.h"
#include "app/scene_components.h"
#include "engine/content/asset_database.h"
#include "engine/content/project.h"
#include "engine/content/registration.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "framework/game_template/game_manager.h"
#include "framework/game_template/level_manager.h"
#include "framework/scene/life_cycle_manager.h"
#include "framework/scriptable/variables.h"
#include "game/ai/runner_ai_controller.h"
#include "game/bot/runner_bot.h"
#include "game/runner/character_controller.h"
#include "game/runner/headless_touch.h"
#include "game/runner/inputs_controller.h"
#include "game/runner/killable.h"
#include "game/track/path_follower.h"

namespace quillrun {
namespace {

// A content scene for checking the frame loop without a race: a turntable turning steadily in
// its physics steps.
class Turntable : public engine::Component {
public:
    float degreesPerSecond = 90.0f;

    void OnPhysicsStep() override {
        // Turns by the fixed step rather than the frame's time, so the speed does not depend on
        // the frame rate: at 90 degrees a second and a step of 0.02 s, each step turns 1.8
        // degrees.
        GetTransform().Rotate({0, degreesPerSecond * engine::Time::FixedDeltaTime(), 0});
    }
};

ENGINE_REGISTER_TYPE(Turntable, "Turntable") {
    type.Field("degreesPerSecond", &Turntable::degreesPerSecond);
}

using Quillfen::GameTemplate::GameManager;
using Quillfen::GameTemplate::LevelManager;
using Quillfen::SceneManager::LifeCycleManager;

// The cast gives null when the asset at the path is of another type, so callers test the result
// before they read a value.
template <class T>
T* SharedVariable(engine::Engine& engine, const char* path) {
    return dynamic_cast<T*>(engine.Assets().Find(path));
}

// What the runners did to each other and the track: boosts taken, dashes made, stuns suffered
// and deaths, counted as they happen.
class RaceCounts {
public:
    // The listeners hold `this`, so the counts must stay at one address, neither moved nor copied
    // away, for as long as the runners can raise events.
    void Listen(CharacterController& runner) {
        runners_.emplace_back(&runner);
        // Grows together with runners_: index i means the same runner in both, which Watch relies
        // on.
        stunned_.push_back(false);
        runner.OnBoost.AddListener([this] { ++boosts_; });
        runner.OnSpecialMove.AddListener([this, &runner] {
            // The event covers special moves of other kinds too, so the runner's current move
            // decides whether this one is a dash.
            if (runner.specialMove == CharacterController::SpecialMoves::Dash) ++dashes_;
        });
        if (auto* killable = runner.GetComponent<Killable>())
            killable->OnKilled.AddListener([this] { ++kills_; });
    }
    // A stun has no event of its own: it is seen as it begins, after each frame.
    void Watch() {
        // Counts the change from not stunned to stunned, not the frames spent so: a runner stunned
        // from frame 10 to frame 14 adds one, at frame 10. This needs a call after each tick, as
        // the state kept here is the one the next frame is compared with.
        for (std::size_t i = 0; i < runners_.size(); ++i) {
            const CharacterController* runner = runners_[i].Get();
            if (!runner) continue;  // its level is gone
            if (runner->stunned && !stunned_[i]) ++stuns_;
            stunned_[i] = runner->stunned;
        }
    }
    std::size_t Runners() const { return runners_.size(); }
    // Gives for example "1 boost, 0 dashes, 2 stuns, 0 kills": only exactly one takes the
    // singular.
    std::string Text() const {
        const auto count = [](int n, const char* one, const char* many) {
            return fmt::format("{} {}", n, n == 1 ? one : many);
        };
        return fmt::format("{}, {}, {}, {}", count(boosts_, "boost", "boosts"),
                           count(dashes_, "dash", "dashes"), count(stuns_, "stun", "stuns"),
                           count(kills_, "kill", "kills"));
    }

private:
    int boosts_ = 0, dashes_ = 0, stuns_ = 0, kills_ = 0;
    // Entries are added as scenes open and are not removed; a runner that is gone leaves an empty
    // Ref, so the indexes stay in step with stunned_.
    std::vector<engine::Ref<CharacterController>> runners_;
    std::vector<bool> stunned_;
};

// Plays the game headless, standing in for the player: in each scene that opens, the player's
// runner is played by a finger on the screen (a recorded one when replaying, else the headless
// finger, put down as its race comes), the computer runners race by their AI and a runner with
// neither is told to run, as a held finger does; unless a person plays with the mouse, a start
// menu that opens is answered as a tap on its start button would. It follows the level and says
// what became of it.
class HeadlessPlayer {
public:
    // Subscribes to scene loading at once, so it has to be made before the first scene is loaded
    // or that scene's runners go unplayed and uncounted. The options and the stream are kept by
    // reference and must outlive it.
    HeadlessPlayer(engine::Engine& engine, const PlayOptions& options, std::ostream& out,
                   engine::InputSystem& input, bool scriptFinger, bool answerStartMenu)
        : engine_(engine),
          options_(options),
          out_(out),
          input_(input),
          scriptFinger_(scriptFinger),
          answerStartMenu_(answerStartMenu) {
        engine.Scenes().sceneLoaded.AddListener(
            [this](engine::Scene* scene, engine::LoadSceneMode) { Opened(*scene); });
    }

    // Runs once for each scene that opens, in an order that matters: the runners get their driver
    // and are counted, then the level is followed, and only then may it be started, so that the
    // listeners are in place when LevelStarted is raised.
    void Opened(engine::Scene& scene) {
        // The scene asked for goes without saying; those it leads to are worth a line.
        if (!options_.quiet && opened_++ > 0) {
            out_ << fmt::format("{:5.1f} s  scene '{}' opens\n", engine_.GetClock().time,
                                scene.Name());
        }
        bool touched = false;
        for (CharacterController* runner : Collect<CharacterController>(scene)) {
            // An InputsController marks the runner that is played by touch. It is the one that
            // gets the bot or the finger; the others are left to their AI or told to run.
            const bool byTouch = runner->GetComponent<InputsController>() != nullptr;
            touched |= byTouch;
            if (!byTouch && !runner->GetComponent<RunnerAIController>()) runner->Run(1);
            if (byTouch && options_.bot) runner->Owner().AddComponent<RunnerBot>();
            counts.Listen(*runner);
        }
        // One finger is added for the scene, however many runners take touch. It is timed from the
        // clock as it stands now, because the scene may open well after the game began, behind a
        // logo or a menu. With the bot there is no finger, or both would steer the same runner.
        if (touched && scriptFinger_ && !options_.bot) {
            ScriptHeadlessTouch(input_.AddSource<engine::ScriptedInput>(), options_.seconds,
                                engine_.GetClock().unscaledTime);
        }
        // The manager is then read back from level_ and not from this scene, since the start scene
        // may be one that opens later than the scene holding the manager. It is null before a
        // manager has been found, or once that one is gone.
        for (LevelManager* manager : Collect<LevelManager>(scene)) Follow(*manager);
        if (LevelManager* level = level_.Get();
            answerStartMenu_ && level && scene.Name() == level->startSceneName)
            level->StartLevel();
    }

    struct Standing {
        Quillfen::Variables::FloatVariable* progression = nullptr;
        Quillfen::Variables::IntVariable* rank = nullptr;
    };
    // Looks both variables up anew at each call. Either can be null in content without a race,
    // such as a plain turntable scene, and the callers then leave the standing out of what they
    // print.
    Standing Race() {
        return {SharedVariable<Quillfen::Variables::FloatVariable>(engine_, "race/Progression"),
                SharedVariable<Quillfen::Variables::IntVariable>(engine_, "race/PlayerRank")};
    }
    // Ranks count from 1 once the race has placed the runners; before that there is none.
    std::string Rank() {
        const Standing race = Race();
        return race.rank && race.rank->value >= 1
                   ? fmt::format(", rank {} of {}", race.rank->value, counts.Runners())
                   : std::string(", not ranked yet");
    }

    // True as soon as a level manager is known, even before its level starts. It separates a game
    // that runs levels, whose events announce the outcome, from a bare race scene, where RunPlay
    // has to judge the finish by progression.
    bool InLevel() const { return level_.Get() != nullptr; }
    bool LevelRunning() const { return startedAt_.has_value() && !outcome_; }
    // Game time since the level started: started at 3.5 s, with the clock at 15.75 s, it gives
    // 12.25. Before a first start it is simply the game time.
    double LevelTime() const { return engine_.GetClock().time - startedAt_.value_or(0.0); }
    const std::optional<std::string>& Outcome() const { return outcome_; }
    int LevelNumber() const { return levelNumber_; }

    RaceCounts counts;

private:
    void Follow(LevelManager& manager) {
        level_ = &manager;
        // A new start clears the last outcome, which makes LevelRunning true again and counts
        // LevelTime from this moment.
        manager.LevelStarted.AddListener([this](int level) {
            levelNumber_ = level;
            startedAt_ = engine_.GetClock().time;
            outcome_.reset();
        });
        manager.LevelCompleted.AddListener([this] { outcome_ = "complete"; });
        manager.LevelFailed.AddListener([this] { outcome_ = "lost"; });
    }

    engine::Engine& engine_;
    const PlayOptions& options_;
    std::ostream& out_;
    engine::InputSystem& input_;
    bool scriptFinger_;     // neither a recording nor a real mouse plays
    bool answerStartMenu_;  // no person is there to press Start
    engine::Ref<LevelManager> level_;
    std::optional<double> startedAt_;
    std::optional<std::string> outcome_;
    int levelNumber_ = 0;
    int opened_ = 0;
};

}  // namespace

// Binds each option to a field of `options`, which CLI11 fills in while parsing, so the object
// must live at least until then. Checks made here are what RunPlay counts on for its arithmetic.
void AddPlayOptions(CLI::App& command, PlayOptions& options) {
    command.add_option("--content", options.contentDir,
                       "Content folder (default: $QUILLFEN_CONTENT_DIR, else ./content when it "
                       "has a project.json, else the built-in content)");
    command.add_option("--data-dir", options.dataDir,
                       "The player's data folder, where progress, settings and analytics are "
                       "kept (default: $QUILLFEN_DATA_DIR, else $XDG_DATA_HOME/<product>, else "
                       "~/.local/share/<product>)");
    CLI::Option* scene =
        command.add_option("--scene", options.scene,
                           "Scene of the project to start from (default: the project's first, its "
                           "start-up scene, which leads through the logo to the game and its "
                           "level)");
    // The upper bound also leaves room for the 1 that RunPlay adds to the number.
    command
        .add_option("--level", options.level,
                    "Start at this level (counted from 0) instead of the saved one; the saved "
                    "progress is left as it is")
        ->check(CLI::Range(0, 1000000));
    command.add_flag("--no-logo", options.noLogo, "Skip the studio logo");
    CLI::Option* seconds = command
                               .add_option("--seconds", options.seconds,
                                           "Simulated seconds to run at most; 0 runs nothing")
                               ->check(FiniteNumber() & CLI::Range(0.0f, 3600.0f))
                               ->capture_default_str();
    // The lower bound keeps 1/fps from dividing by zero. With both limits, 3600 s at 1000 frames a
    // second, the product is 3.6 million frames, well within an int.
    CLI::Option* fps =
        command
            .add_option(
                "--fps", options.frameRate,
                "Frames per simulated second. A frame advances game time by 1/fps, but by "
                "at most a third of a second (the engine's cap), so below 3 fps game time "
                "falls behind the simulated seconds. A frame runs as many fixed physics steps "
                "as its time holds (the project's step, 0.02 s for the built-in content): "
                "when a frame holds more than one, results depend on the frame rate")
            ->check(FiniteNumber() & CLI::Range(1.0f, 1000.0f))
            ->capture_default_str();
    command.add_flag("--quiet", options.quiet, "Print only the result");
    CLI::Option* seed =
        command
            .add_option("--seed", options.seed,
                        "Seed of every random choice the game makes: the same seed and frame rate "
                        "give the same race")
            ->check(WholeNumber())
            ->capture_default_str();
    CLI::Option* record = command.add_option(
        "--record", options.recordFile,
        "Write every frame's time step and input of the race to FILE (JSON lines), to replay");
    CLI::Option* bot = command.add_flag(
        "--bot", options.bot, "Let the bot play the player's runner, in the window or headless");
    // Each excluded pair is refused while parsing, so RunPlay can take the scene, seed and time
    // steps from the recording without weighing them against options.
    command
        .add_option("--replay", options.replayFile,
                    "Play a recording made with --record: its scene, seed and time steps, "
                    "so the race runs as it did, bit for bit")
        ->excludes(record)
        ->excludes(bot)
        ->excludes(scene)
        ->excludes(seed)
        ->excludes(fps)
        ->excludes(seconds);
    // In a window the game runs until it is closed, unless --seconds says otherwise.
    seconds->each([&options](const std::string&) { options.secondsGiven = true; });

    AddWindowOptions(command, options,
                     "Run without a window even when a display is present, as tests and batch "
                     "runs do");
}

int RunPlay(const PlayOptions& options, const DisplayOpener& openDisplay) {
    return RunPlay(options, std::cout, std::cerr, openDisplay);
}

// Returns 2 when the command asks for something that cannot be done as given, 1 when content, a
// recording, a window or the run itself fails, and 0 otherwise.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& errors,
            const DisplayOpener& openDisplay) {
    const bool shooting = !options.screenshotFile.empty();
    if (shooting && !openDisplay) {
        errors << "--screenshot: this program has no window to draw in\n";
        return 2;
    }
    const std::filesystem::path contentDir = ContentDir(options.contentDir);
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    // The folders of the output files are looked at before anything runs, so that a mistyped path
    // is told at once and not after a whole race has been played.
    for (const auto& [option, file] : {std::pair{"--record", options.recordFile},
                                       std::pair{"--screenshot", options.screenshotFile}}) {
        if (file.empty()) continue;
        if (const std::string missing = MissingFolder(option, file); !missing.empty()) {
            errors << missing << '\n';
            return 2;
        }
    }
    // A replay is the recorded run: its scene, its seed and its frames.
    std::optional<engine::InputRecording> replay;
    std::string sceneName = options.scene;
    std::uint64_t seed = options.seed;
    if (!options.replayFile.empty()) {
        try {
            replay = engine::InputRecording::Load(options.replayFile);
        } catch (const engine::InputRecordingError& error) {
            errors << error.what() << '\n';
            return 1;
        }
        sceneName = replay->header.level;
        seed = replay->header.seed;
    }
    engine::EngineSettings settings;
    // The engine is built from the seed, so the choice between the option and the recording has to
    // be made before this point.
    settings.seed = seed;
    engine::Engine engine(settings);
    try {
        engine::ApplyProject(engine, engine::LoadProject(contentDir));
        // No name given means the project's first scene. The list is tested first because front()
        // on an empty one is undefined.
        if (sceneName.empty()) {
            if (engine.Project().scenes.empty()) {
                errors << "--scene: the project lists no scenes\n";
                return 2;
            }
            sceneName = engine.Project().scenes.front().name;
        }
        // The same unknown name has two causes: out of a recording it is the file that does not
        // fit this content (1), from --scene it is the command (2).
        if (!engine.Project().FindScene(sceneName)) {
            if (replay) {
                errors << options.replayFile << ": the recording's level "
                       << UnknownScene(engine.Project(), sceneName) << '\n';
                return 1;
            }
            errors << "--scene: " << UnknownScene(engine.Project(), sceneName) << '\n';
            return 2;
        }
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    const std::string& product = engine.Project().productName;

    // A window when one is wanted and can be had; a failed one leaves the game headless, unless
    // a screenshot needs it.
    std::unique_ptr<PlayDisplay> display;
    // A screenshot tries for a window even when no display is reported, and without one the run
    // ends here. For ordinary play a failed window is only mentioned, and display stays null,
    // which the rest of the function takes to mean headless.
    if (openDisplay && !options.headless && (shooting || DisplayPresent())) {
        std::string why;
        display = openDisplay(engine, options, why);
        if (!display && shooting) {
            errors << "--screenshot: no window to draw in: " << why << '\n';
            return 1;
        }
        if (!display) errors << fmt::format("{}: no window ({}), playing headless\n", product, why);
    }
    // In a window the player plays, with the mouse, in real time, until the window closes.
    const bool interactive = display && !shooting;

    const float frame = 1.0f / options.frameRate;
    // Adding a half rounds to the nearest frame: 0.02 s at 30 frames a second is 0.6, so one
    // frame, while 0.01 s is 0.3, so none. The cases below replace this count. For a screenshot at
    // 2 s and 60 frames a second, 120 less 0.001 rounds up to 120, and one more makes 121; the
    // small subtraction keeps float error from adding a frame.
    int frames = static_cast<int>(options.seconds * options.frameRate + 0.5f);
    if (replay) {
        frames = static_cast<int>(replay->FrameCount());
    } else if (shooting) {
        // Up to the first frame at or past the time asked for.
        frames =
            std::max(
                1, static_cast<int>(std::ceil(options.screenshotAt * options.frameRate - 1e-3f))) +
            1;
    } else if (interactive) {
        // Frames of real time: as many as --seconds of game time take, if given.
        frames = options.seconds > 0 || !options.secondsGiven ? std::numeric_limits<int>::max() : 0;
    }
    // Also reached in a window with --seconds 0. It leaves before input is installed or a scene
    // loaded, so nothing is recorded, and counts as success.
    if (frames == 0) {
        if (replay) {
            out << fmt::format("{}: nothing ran: the recording holds no frame\n", product);
        } else {
            out << fmt::format("{}: nothing ran: {} s at {} frames a second is no whole frame\n",
                               product, options.seconds, options.frameRate);
        }
        return 0;
    }
    // Set before the scene loads, so that the game finds this folder in place when it starts.
    if (!options.dataDir.empty()) engine::DataFolder::Set(engine, options.dataDir);

    // Quiet: the game's own log says only what went wrong.
    struct ConsoleLevel {
        explicit ConsoleLevel(bool quiet) {
            if (quiet) engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
        }
        // As a destructor this runs on each way out of RunPlay, the early returns included, so a
        // quiet run does not leave the log muted for a caller that goes on.
        ~ConsoleLevel() { engine::Log::SetConsoleLevel(engine::LogLevel::Info); }
    } console(options.quiet);

    engine::InputSystem& input = engine::InputSystem::Install(engine);
    // The same recording also gives the time steps in the loop below; input and steps must come
    // from one source for the race to repeat.
    if (replay) input.AddSource<engine::InputReplay>(*replay);
    std::optional<engine::InputRecorder> recorder;
    if (!options.recordFile.empty()) {
        // The header takes the scene and seed as settled above, not as typed: with --scene left
        // out it still names the scene that ran, which a replay needs to find it.
        recorder.emplace(
            engine::InputRecordingHeader{engine::InputRecording::kFormatVersion, sceneName, seed});
        input.SetRecorder(&*recorder);
    }
    HeadlessPlayer player(engine, options, out, input, !replay && !interactive,
                          !interactive || options.bot);
    try {
        // Physics is installed ahead of the scene, so it is there when the scene's components come
        // to life.
        engine::PhysicsWorld::Install(engine);
        if (!engine.Scenes().LoadScene(sceneName)) return 1;  // the log says why
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    // The scene is loaded but no frame has run yet, which is the moment to change what its
    // managers will do. Both are looked for and tested before either is changed; one that is
    // missing matters only if its own option was given.
    if (options.noLogo || options.level) {
        auto* lifeCycle = FindInGame<LifeCycleManager>(engine);
        auto* game = FindInGame<GameManager>(engine);
        if (options.noLogo && !lifeCycle) {
            errors << fmt::format("--no-logo: scene '{}' has no life-cycle manager\n", sceneName);
            return 2;
        }
        if (options.level && !game) {
            errors << fmt::format("--level: scene '{}' has no game manager\n", sceneName);
            return 2;
        }
        if (options.noLogo) lifeCycle->launchLogo = false;
        // The saved level is bypassed so that the forced one counts: --level 0 becomes level 1
        // here.
        if (options.level) {
            game->bypassSavedLevel = true;
            game->forcedLevel = *options.level + 1;  // counted from 1
        }
    }

    // The common end of a run that reached the loop. It takes the exit code so far and hands it
    // back, or 1 if the recording cannot be saved. The recording is saved even when that code is
    // already a failure.
    const auto finish = [&](int code) {
        // The input system holds a plain pointer to the recorder, a local that is destroyed before
        // the engine, so it is taken back first.
        input.SetRecorder(nullptr);
        if (player.Race().progression && player.Race().rank)
            out << fmt::format("{}: {}\n", product, player.counts.Text());
        if (!recorder) return code;
        try {
            recorder->Recording().Save(options.recordFile);
        } catch (const std::exception& error) {
            errors << "--record: " << error.what() << '\n';
            return 1;
        }
        out << fmt::format("{}: recorded {} frames into {}\n", product,
                           recorder->Recording().FrameCount(), options.recordFile);
        return code;
    };
    // Moves past the current time in whole seconds, so a frame that crosses several of them still
    // prints one line. The 1e-6 in the tests lets a sum of steps such as 60 times 1/60, which may
    // fall just short of 1, count as the full second.
    double nextReport = 1;  // a line each second of the race
    bool told = false;      // the level's outcome, said once
    std::optional<DisplayFrames> window;
    // Made only with a display; from here on an empty `window` means headless.
    if (display) window.emplace(*display, options);
    for (int i = 0; i < frames; ++i) {
        if (window && !window->Begin()) break;
        // Recorded steps come first, even in a window, because a replay stepped by real time would
        // drift from the recorded run. Otherwise the window sets the pace, and headless each frame
        // is exactly 1/fps.
        engine.Tick(replay   ? replay->DeltaTime(static_cast<std::size_t>(i))
                    : window ? window->FrameTime(frame)
                             : frame);
        // Comes before the exits below, so that a stun beginning in the last frame is still in the
        // closing counts.
        player.counts.Watch();
        // Lowers the loop's limit instead of breaking off, so this last frame is still shown and
        // reported.
        if (interactive && options.secondsGiven && engine.GetClock().time + 1e-6 >= options.seconds)
            frames = i + 1;  // this frame is the last
        if (window) {
            // Shown lets the loop go on; a shot taken ends the run with 0, and what remains is a
            // failure.
            const auto end = window->Finish(engine.GetClock().time, product, out, errors);
            if (end != DisplayFrames::End::Shown)
                return finish(end == DisplayFrames::End::Shot ? 0 : 1);
        }
        // Headless the game ends with its level; in a window it goes on until it is closed.
        if (const auto& outcome = player.Outcome(); outcome && !told) {
            out << fmt::format("{}: level {} {} in {:.2f} s{}\n", product, player.LevelNumber(),
                               *outcome, player.LevelTime(), player.Rank());
            if (!display) return finish(0);
            told = true;
        }
        const auto race = player.Race();
        // Without a race there is nothing to report, but the frames go on.
        if (!race.progression || !race.rank) continue;
        // Before the level starts and after its outcome, progression does not describe a race
        // being run.
        if (player.InLevel() && !player.LevelRunning()) continue;
        const double time = player.InLevel() ? player.LevelTime() : engine.GetClock().time;
        const bool finished = race.progression->value >= 1.0f;
        // A line each whole second of game time, and one at the finish.
        const bool report = time + 1e-6 >= nextReport;
        while (time + 1e-6 >= nextReport) nextReport += 1;
        if (!options.quiet && (report || finished) && !told) {
            out << fmt::format("{:5.1f} s  progression {:5.1f}%{}\n", time,
                               100.0f * race.progression->value, player.Rank());
        }
        // A bare race scene has no level manager to announce the end, so progression reaching 1
        // stands for it. In a level this is left to the outcome above, or the finish would be told
        // twice.
        if (finished && !player.InLevel() && !told) {
            out << fmt::format("{}: the player finished in {:.2f} s{}\n", product, time,
                               player.Rank());
            if (!display) return finish(0);
            told = true;
        }
    }
    if (window && window->MissedShot(engine.GetClock().time, errors)) return finish(1);
    if (window && window->Closed()) {
        out << fmt::format("{}: the window was closed after {:.1f} s\n", product,
                           engine.GetClock().time);
    }
    // The outcome has its line already, so no summary of where the player stands is added.
    if (told) return finish(0);
    const auto race = player.Race();
    // What is left is a run that stopped before an outcome. It is described by the race where
    // there is one, timed from the level's start or from the game's, and otherwise just by how
    // long it ran. A progression of 0.425 prints as 42.5%.
    if (player.LevelRunning() && race.progression && race.rank) {
        out << fmt::format("{}: after {:.1f} s of level {} the player is at {:.1f}%{}\n", product,
                           player.LevelTime(), player.LevelNumber(),
                           100.0f * race.progression->value, player.Rank());
    } else if (!player.InLevel() && race.progression && race.rank) {
        out << fmt::format("{}: after {:.1f} s the player is at {:.1f}%{}\n", product,
                           engine.GetClock().time, 100.0f * race.progression->value, player.Rank());
    } else if (display) {
        out << fmt::format("{}: ran '{}' for {:.1f} s in a window\n", product, sceneName,
                           engine.GetClock().time);
    } else {
        // Headless, the loop is left early only through finish, so on reaching this line `frames`
        // is the number that ran. In a window it may be just an upper limit, which is why the line
        // above leaves it out.
        out << fmt::format("{}: ran '{}' for {:.1f} s headless ({} frames)\n", product, sceneName,
                           engine.GetClock().time, frames);
    }
    return finish(0);
}

}  // namespace quillrun
