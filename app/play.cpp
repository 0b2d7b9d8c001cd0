#include "app/play.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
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

}  // namespace

void AddPlayOptions(CLI::App& command, PlayOptions& options) {
    command.add_option("--scene", options.scene, "Scene of the project to play");
    command.add_option("--seconds", options.seconds, "Simulated seconds to run at most")
        ->check(CLI::Range(0.0f, 3600.0f));
    command.add_option("--fps", options.frameRate, "Frames per simulated second")
        ->check(CLI::Range(1.0f, 1000.0f));
    command.add_flag("--quiet", options.quiet, "Print only the result");
}

int RunPlay(const PlayOptions& options) {
    engine::Engine engine;
    engine::Scene* scene = nullptr;
    try {
        engine::ApplyProject(engine, engine::LoadProject(DefaultContentDir()));
        engine::PhysicsWorld::Install(engine);
        scene = engine.Scenes().LoadScene(options.scene);
        if (!scene) return 1;  // the log says why
    } catch (const std::exception& error) {
        engine::Log::Error(error.what());
        return 1;
    }

    // There is no window or touch yet: every runner is told to run, as a held finger does.
    std::vector<CharacterController*> runners;
    for (std::size_t i = 0; i < scene->RootCount(); ++i) CollectRunners(scene->RootAt(i), runners);
    for (CharacterController* runner : runners) runner->Run(1);

    auto* progression =
        SharedVariable<Quillfen::Variables::FloatVariable>(engine, "race/Progression");
    auto* rank = SharedVariable<Quillfen::Variables::IntVariable>(engine, "race/PlayerRank");
    const float frame = 1.0f / options.frameRate;
    const int frames = static_cast<int>(options.seconds * options.frameRate + 0.5f);
    const int framesPerReport = static_cast<int>(options.frameRate + 0.5f);
    for (int i = 1; i <= frames; ++i) {
        engine.Tick(frame);
        if (!progression || !rank) continue;
        const bool finished = progression->value >= 1.0f;
        if (!options.quiet && (i % framesPerReport == 0 || finished)) {
            fmt::print("{:5.1f} s  progression {:5.1f}%  rank {} of {}\n", engine.GetClock().time,
                       100.0f * progression->value, rank->value, runners.size());
        }
        if (finished) {
            fmt::print("{}: the player finished in {:.2f} s, rank {} of {}\n",
                       engine.Project().productName, engine.GetClock().time, rank->value,
                       runners.size());
            return 0;
        }
    }
    if (progression && rank) {
        fmt::print("{}: after {:.1f} s the player is at {:.1f}%, rank {} of {}\n",
                   engine.Project().productName, engine.GetClock().time,
                   100.0f * progression->value, rank->value, runners.size());
    } else {
        fmt::print("{}: ran '{}' for {:.1f} s headless ({} frames)\n", engine.Project().productName,
                   options.scene, engine.GetClock().time, frames);
    }
    return 0;
}

}  // namespace quillrun
