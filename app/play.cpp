#include "app/play.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "app/content_dir.h"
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
#include "framework/scriptable/variables.h"
#include "game/ai/runner_ai_controller.h"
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
        GetTransform().Rotate({0, degreesPerSecond * engine::Time::FixedDeltaTime(), 0});
    }
};

ENGINE_REGISTER_TYPE(Turntable, "Turntable") {
    type.Field("degreesPerSecond", &Turntable::degreesPerSecond);
}

void CollectRunners(engine::SceneObject& object, std::vector<CharacterController*>& out) {
    if (auto* runner = object.GetComponent<CharacterController>()) out.push_back(runner);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectRunners(object.ChildAt(i), out);
}

template <class T>
T* SharedVariable(engine::Engine& engine, const char* path) {
    return dynamic_cast<T*>(engine.Assets().Find(path));
}

// What the runners did to each other and the track: boosts taken, dashes made, stuns suffered
// and deaths, counted as they happen.
class RaceCounts {
public:
    void Listen(const std::vector<CharacterController*>& runners) {
        stunned_.assign(runners.size(), false);
        for (CharacterController* runner : runners) {
            runner->OnBoost.AddListener([this] { ++boosts_; });
            runner->OnSpecialMove.AddListener([this, runner] {
                if (runner->specialMove == CharacterController::SpecialMoves::Dash) ++dashes_;
            });
            if (auto* killable = runner->GetComponent<Killable>())
                killable->OnKilled.AddListener([this] { ++kills_; });
        }
    }
    // A stun has no event of its own: it is seen as it begins, after each frame.
    void Watch(const std::vector<CharacterController*>& runners) {
        for (std::size_t i = 0; i < runners.size(); ++i) {
            if (runners[i]->stunned && !stunned_[i]) ++stuns_;
            stunned_[i] = runners[i]->stunned;
        }
    }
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
    std::vector<bool> stunned_;
};

// CLI11's range check lets NaN through (it compares false both ways); infinities are refused
// here too, with a message of their own.
CLI::Validator FiniteNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0') return {};  // the conversion will refuse it
            return std::isfinite(value) ? std::string()
                                        : "Value " + text + " is not a finite number";
        },
        "FINITE");
}

// CLI11 takes "-1" for an unsigned number and wraps it round; a seed is digits only.
CLI::Validator WholeNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                return c >= '0' && c <= '9';
            });
            return digits ? std::string() : "Value " + text + " is not a whole number from 0 up";
        },
        "UINT");
}

}  // namespace

void AddPlayOptions(CLI::App& command, PlayOptions& options) {
    command.add_option("--content", options.contentDir,
                       "Content folder (default: $QUILLFEN_CONTENT_DIR, else ./content when it "
                       "has a project.json, else the built-in content)");
    CLI::Option* scene =
        command.add_option("--scene", options.scene, "Scene of the project to play")
            ->capture_default_str();
    CLI::Option* seconds = command
                               .add_option("--seconds", options.seconds,
                                           "Simulated seconds to run at most; 0 runs nothing")
                               ->check(FiniteNumber() & CLI::Range(0.0f, 3600.0f))
                               ->capture_default_str();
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
    command
        .add_option("--replay", options.replayFile,
                    "Play a recording made with --record: its scene, seed and time steps, "
                    "so the race runs as it did, bit for bit")
        ->excludes(record)
        ->excludes(scene)
        ->excludes(seed)
        ->excludes(fps)
        ->excludes(seconds);
}

int RunPlay(const PlayOptions& options) {
    return RunPlay(options, std::cout, std::cerr);
}

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& errors) {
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
            return 2;
        }
    }
    // A replay is the recorded race: its scene, its seed and its frames.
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
    settings.seed = seed;
    engine::Engine engine(settings);
    engine::Scene* scene = nullptr;
    try {
        engine::ApplyProject(engine, engine::LoadProject(contentDir));
        if (!engine.Project().FindScene(sceneName)) {
            if (replay) {
                errors << options.replayFile << ": the recording's level "
                       << UnknownScene(engine.Project(), sceneName) << '\n';
                return 1;
            }
            errors << "--scene: " << UnknownScene(engine.Project(), sceneName) << '\n';
            return 2;
        }
        engine::PhysicsWorld::Install(engine);
        scene = engine.Scenes().LoadScene(sceneName);
        if (!scene) return 1;  // the log says why
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    const std::string& product = engine.Project().productName;

    const float frame = 1.0f / options.frameRate;
    const int frames = replay ? static_cast<int>(replay->FrameCount())
                              : static_cast<int>(options.seconds * options.frameRate + 0.5f);
    if (frames == 0) {
        if (replay) {
            out << fmt::format("{}: nothing ran: the recording holds no frame\n", product);
        } else {
            out << fmt::format("{}: nothing ran: {} s at {} frames a second is no whole frame\n",
                               product, options.seconds, options.frameRate);
        }
        return 0;
    }

    // The player is played by touch: a recorded one, or the headless finger. The computer
    // runners race by their AI; a runner with neither is told to run, as a held finger does.
    engine::InputSystem& input = engine::InputSystem::Install(engine);
    if (replay) {
        input.AddSource<engine::InputReplay>(*replay);
    } else {
        ScriptHeadlessTouch(input.AddSource<engine::ScriptedInput>(), options.seconds);
    }
    std::optional<engine::InputRecorder> recorder;
    if (!options.recordFile.empty()) {
        recorder.emplace(
            engine::InputRecordingHeader{engine::InputRecording::kFormatVersion, sceneName, seed});
        input.SetRecorder(&*recorder);
    }
    std::vector<CharacterController*> runners;
    for (std::size_t i = 0; i < scene->RootCount(); ++i) CollectRunners(scene->RootAt(i), runners);
    for (CharacterController* runner : runners) {
        if (!runner->GetComponent<InputsController>() &&
            !runner->GetComponent<RunnerAIController>())
            runner->Run(1);
    }
    RaceCounts counts;
    counts.Listen(runners);

    auto* progression =
        SharedVariable<Quillfen::Variables::FloatVariable>(engine, "race/Progression");
    auto* rank = SharedVariable<Quillfen::Variables::IntVariable>(engine, "race/PlayerRank");
    // Ranks count from 1 once the race has placed the runners; before that there is none.
    const auto standing = [&] {
        return rank->value >= 1 ? fmt::format(", rank {} of {}", rank->value, runners.size())
                                : std::string(", not ranked yet");
    };
    const auto finish = [&](int code) {
        input.SetRecorder(nullptr);
        if (progression && rank) out << fmt::format("{}: {}\n", product, counts.Text());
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
    double nextReport = 1;
    for (int i = 0; i < frames; ++i) {
        engine.Tick(replay ? replay->DeltaTime(static_cast<std::size_t>(i)) : frame);
        counts.Watch(runners);
        if (!progression || !rank) continue;
        const double time = engine.GetClock().time;
        const bool finished = progression->value >= 1.0f;
        // A line each whole second of game time, and one at the finish.
        const bool report = time + 1e-6 >= nextReport;
        while (time + 1e-6 >= nextReport) nextReport += 1;
        if (!options.quiet && (report || finished)) {
            out << fmt::format("{:5.1f} s  progression {:5.1f}%{}\n", time,
                               100.0f * progression->value, standing());
        }
        if (finished) {
            out << fmt::format("{}: the player finished in {:.2f} s{}\n", product, time,
                               standing());
            return finish(0);
        }
    }
    if (progression && rank) {
        out << fmt::format("{}: after {:.1f} s the player is at {:.1f}%{}\n", product,
                           engine.GetClock().time, 100.0f * progression->value, standing());
    } else {
        out << fmt::format("{}: ran '{}' for {:.1f} s headless ({} frames)\n", product, sceneName,
                           engine.GetClock().time, frames);
    }
    return finish(0);
}

}  // namespace quillrun
