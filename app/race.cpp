#include "app/race.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>

#include "app/content_dir.h"
#include "app/headless_race.h"
#include "app/number_checks.h"
#include "engine/core/log.h"

namespace quillrun {
namespace {

constexpr int kUsageError = 2;

// Quiet: the game's own log says only what went wrong, on stderr.
struct QuietLog {
    QuietLog() { engine::Log::SetConsoleLevel(engine::LogLevel::Warning); }
    ~QuietLog() { engine::Log::SetConsoleLevel(engine::LogLevel::Info); }
};

}  // namespace

void AddRaceCommand(CLI::App& app, RaceOptions& options) {
    CLI::App* race =
        app.add_subcommand("race", "Race one level with no window and say how it went");
    race->add_option("--content", options.contentDir,
                     "Content folder (default: $QUILLFEN_CONTENT_DIR, else ./content when it has "
                     "a project.json, else the built-in content)");
    race->add_flag("--headless", options.headless, "Race with no window (the only way for now)");
    race->add_option("--level", options.level, "The level to race, counted from 0")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    race->add_option("--seed", options.seed,
                     "Seed of every random choice: the same seed gives the same race")
        ->check(WholeNumber())
        ->capture_default_str();
    race->add_flag("--bot", options.bot,
                   "Let the bot play the player's runner (else the headless finger: held down, "
                   "lifted every four seconds)");
    race->add_flag("--json", options.json,
                   "Print the result as one JSON document (docs/race-json.md)");
    race->add_option("--fps", options.frameRate, "Frames per simulated second")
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
                     "Race against a runner that replays a recording made with --record; the "
                     "result gives its time");
}

int RunRaceCommand(const RaceOptions& options, std::ostream& out, std::ostream& errors) {
    if (!options.headless) {
        errors << "race: there is no window yet: race with --headless\n";
        return kUsageError;
    }
    const std::filesystem::path contentDir = ContentDir(options.contentDir);
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    if (!options.recordFile.empty()) {
        const std::filesystem::path folder =
            std::filesystem::absolute(options.recordFile).parent_path();
        std::error_code ignored;
        if (!std::filesystem::is_directory(folder, ignored)) {
            errors << "--record: the folder " << folder.string() << " does not exist\n";
            return kUsageError;
        }
    }
    QuietLog quiet;
    RaceSetup setup;
    try {
        setup.project = engine::LoadProject(contentDir);
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    try {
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
        setup.ghost = &*ghost;
    }
    std::optional<engine::InputRecorder> recorder;
    if (!options.recordFile.empty()) {
        recorder.emplace(engine::InputRecordingHeader{engine::InputRecording::kFormatVersion,
                                                      setup.scene, options.seed});
        setup.recorder = &*recorder;
    }
    setup.level = options.level;
    setup.seed = options.seed;
    setup.bot = options.bot;
    setup.frameRate = options.frameRate;
    setup.maxSeconds = options.seconds;
    RaceResult result;
    try {
        result = RunRace(setup);
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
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
