#include "app/play.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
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
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "framework/scriptable/variables.h"
#include "game/ai/runner_ai_controller.h"
#include "game/runner/character_controller.h"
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
    command.add_option("--scene", options.scene, "Scene of the project to play")
        ->capture_default_str();
    command
        .add_option("--seconds", options.seconds,
                    "Simulated seconds to run at most; 0 runs nothing")
        ->check(FiniteNumber() & CLI::Range(0.0f, 3600.0f))
        ->capture_default_str();
    command
        .add_option("--fps", options.frameRate,
                    "Frames per simulated second. A frame advances game time by 1/fps, but by "
                    "at most a third of a second (the engine's cap), so below 3 fps game time "
                    "falls behind the simulated seconds. A frame runs as many fixed physics steps "
                    "as its time holds (the project's step, 0.02 s for the built-in content): "
                    "when a frame holds more than one, results depend on the frame rate")
        ->check(FiniteNumber() & CLI::Range(1.0f, 1000.0f))
        ->capture_default_str();
    command.add_flag("--quiet", options.quiet, "Print only the result");
    command
        .add_option("--seed", options.seed,
                    "Seed of every random choice the game makes: the same seed and frame rate "
                    "give the same race")
        ->check(WholeNumber())
        ->capture_default_str();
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
    engine::EngineSettings settings;
    settings.seed = options.seed;
    engine::Engine engine(settings);
    engine::Scene* scene = nullptr;
    try {
        engine::ApplyProject(engine, engine::LoadProject(contentDir));
        if (!engine.Project().FindScene(options.scene)) {
            errors << "--scene: " << UnknownScene(engine.Project(), options.scene) << '\n';
            return 2;
        }
        engine::PhysicsWorld::Install(engine);
        scene = engine.Scenes().LoadScene(options.scene);
        if (!scene) return 1;  // the log says why
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    const std::string& product = engine.Project().productName;

    // There is no window or touch yet: the player is told to run, as a held finger does; the
    // computer runners race by their AI.
    std::vector<CharacterController*> runners;
    for (std::size_t i = 0; i < scene->RootCount(); ++i) CollectRunners(scene->RootAt(i), runners);
    for (CharacterController* runner : runners) {
        if (!runner->GetComponent<RunnerAIController>()) runner->Run(1);
    }

    const float frame = 1.0f / options.frameRate;
    const int frames = static_cast<int>(options.seconds * options.frameRate + 0.5f);
    if (frames == 0) {
        out << fmt::format("{}: nothing ran: {} s at {} frames a second is no whole frame\n",
                           product, options.seconds, options.frameRate);
        return 0;
    }
    auto* progression =
        SharedVariable<Quillfen::Variables::FloatVariable>(engine, "race/Progression");
    auto* rank = SharedVariable<Quillfen::Variables::IntVariable>(engine, "race/PlayerRank");
    // Ranks count from 1 once the race has placed the runners; before that there is none.
    const auto standing = [&] {
        return rank->value >= 1 ? fmt::format(", rank {} of {}", rank->value, runners.size())
                                : std::string(", not ranked yet");
    };
    const int framesPerReport = static_cast<int>(options.frameRate + 0.5f);
    for (int i = 1; i <= frames; ++i) {
        engine.Tick(frame);
        if (!progression || !rank) continue;
        const bool finished = progression->value >= 1.0f;
        if (!options.quiet && (i % framesPerReport == 0 || finished)) {
            out << fmt::format("{:5.1f} s  progression {:5.1f}%{}\n", engine.GetClock().time,
                               100.0f * progression->value, standing());
        }
        if (finished) {
            out << fmt::format("{}: the player finished in {:.2f} s{}\n", product,
                               engine.GetClock().time, standing());
            return 0;
        }
    }
    if (progression && rank) {
        out << fmt::format("{}: after {:.1f} s the player is at {:.1f}%{}\n", product,
                           engine.GetClock().time, 100.0f * progression->value, standing());
    } else {
        out << fmt::format("{}: ran '{}' for {:.1f} s headless ({} frames)\n", product,
                           options.scene, engine.GetClock().time, frames);
    }
    return 0;
}

}  // namespace quillrun
