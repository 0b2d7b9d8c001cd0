#include "app/play.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>

#include "app/content_dir.h"
#include "engine/content/project.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registration.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace quillrun {
namespace {

// Until the race exists, play runs a small content scene headless: a turntable turning at a
// steady rate in its physics steps, to show content and the frame loop at work.
class Turntable : public engine::Component {
public:
    float degreesPerSecond = 90.0f;
    int physicsSteps = 0;

    void OnPhysicsStep() override {
        ++physicsSteps;
        GetTransform().Rotate({0, degreesPerSecond * engine::Time::FixedDeltaTime(), 0});
    }
};

ENGINE_REGISTER_TYPE(Turntable, "Turntable") {
    type.Field("degreesPerSecond", &Turntable::degreesPerSecond);
}

}  // namespace

void AddPlayOptions(CLI::App& command, PlayOptions& options) {
    command.add_option("--seconds", options.seconds, "Simulated seconds to run")
        ->check(CLI::Range(0.0f, 3600.0f));
    command.add_option("--fps", options.frameRate, "Frames per simulated second")
        ->check(CLI::Range(1.0f, 1000.0f));
}

int RunPlay(const PlayOptions& options) {
    engine::Engine engine;
    try {
        engine::ApplyProject(engine, engine::LoadProject(DefaultContentDir()));
        engine.Scenes().LoadScene("turntable");
    } catch (const std::exception& error) {
        engine::Log::Error(error.what());
        return 1;
    }
    engine::Scene& scene = *engine.Scenes().ActiveScene();
    Turntable& table = *scene.FindObject("Turntable")->GetComponent<Turntable>();
    engine::Transform& marker = *table.GetTransform().Find("Marker");

    const float frame = 1.0f / options.frameRate;
    const int frames = static_cast<int>(options.seconds * options.frameRate + 0.5f);
    for (int i = 0; i < frames; ++i) engine.Tick(frame);

    const engine::Vector3 at = marker.Position();
    fmt::print(
        "{}: ran {} frames ({:.2f} s) headless: {} physics steps; turntable at {:.1f} degrees, "
        "marker at ({:.2f}, {:.2f}, {:.2f})\n",
        engine.Project().productName, frames, engine.GetClock().time, table.physicsSteps,
        table.GetTransform().EulerAngles().y, at.x, at.y, at.z);
    return 0;
}

}  // namespace quillrun
