// The ghost as the race shows it: a see-through copy of the recorded player's runner, drawn in
// the transparent pass, with nothing in it the race's physics could meet, where the recorded
// runner is at each moment of the race.

#include "app/ghost_look.h"

#include <gtest/gtest.h>

#include "app/content_dir.h"
#include "app/headless_race.h"
#include "app/scene_components.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/runner/inputs_controller.h"

namespace {

// Keeps the last frame the renderer gathered, as a window's back end would draw it.
class KeptFrame : public engine::RenderBackend {
public:
    void Draw(const engine::RenderFrame& frame, engine::RenderStats&) override {
        batches = frame.batches;
    }
    std::vector<engine::MeshBatch> batches;
};

void Gather(engine::SceneObject& object, std::vector<engine::SceneObject*>& out) {
    out.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Gather(object.ChildAt(i), out);
}

// Watches the race a frame at a time, with a back end in place of the window's, and checks the
// ghost after each.
class GhostWatcher : public quillrun::RaceView {
public:
    bool PlayerPlays() const override { return false; }
    void Open(engine::Engine& race) override {
        race_ = &race;
        engine::Renderer::Of(race).SetBackend(&kept_);
    }
    std::optional<float> BeginFrame(float fixed) override { return fixed; }
    bool EndFrame(double) override {
        ++frames;
        engine::Scene& scene = race_->Scenes().SceneAt(0);
        engine::SceneObject* ghost = scene.FindObject("Ghost");
        if (!ghost) return ADD_FAILURE() << "no ghost in the race", false;
        std::vector<engine::SceneObject*> parts;
        Gather(*ghost, parts);
        int drawn = 0;
        for (engine::SceneObject* part : parts) {
            EXPECT_EQ(part->GetComponent<engine::Collider>(), nullptr) << part->Name();
            EXPECT_EQ(part->GetComponent<engine::Rigidbody>(), nullptr) << part->Name();
            auto* renderer = part->GetComponent<engine::MeshRenderer>();
            if (!renderer || !renderer->IsActiveAndEnabled()) continue;
            ++drawn;
            const engine::Color color =
                renderer->SharedMaterial()->GetColor(engine::Material::kBaseColor);
            EXPECT_FLOAT_EQ(color.a, quillrun::GhostLook::kTint.a) << part->Name();
        }
        EXPECT_GE(drawn, 5) << "the runner's body, head, arms and legs";
        // The ghost's parts are the frame's only see-through surfaces.
        std::uint32_t transparent = 0;
        for (const engine::MeshBatch& batch : kept_.batches)
            if (batch.transparent) transparent += batch.instanceCount;
        EXPECT_EQ(transparent, static_cast<std::uint32_t>(drawn));
        // The same seed and the same bot: the ghost runs exactly where the player runs.
        const auto players = quillrun::Collect<InputsController>(scene);
        if (players.size() != 1) return ADD_FAILURE() << "no one player's runner", false;
        EXPECT_EQ(ghost->GetTransform().Position(), players.front()->GetTransform().Position())
            << "at frame " << frames;
        return true;
    }
    void Close() override { engine::Renderer::Of(*race_).SetBackend(nullptr); }

    int frames = 0;

private:
    engine::Engine* race_ = nullptr;
    KeptFrame kept_;
};

quillrun::RaceSetup ShortBotRace() {
    quillrun::RaceSetup setup;
    setup.project = engine::LoadProject(quillrun::DefaultContentDir());
    setup.scene = quillrun::LevelScene(setup.project, 0);
    setup.level = 0;
    setup.seed = 5;
    setup.bot = true;
    setup.maxSeconds = 3;
    return setup;
}

TEST(GhostLook, IsDrawnSeeThroughWithNoBodyWhereTheRecordedRunnerIs) {
    quillrun::RaceSetup recording = ShortBotRace();
    engine::InputRecorder recorder(
        {engine::InputRecording::kFormatVersion, recording.scene, recording.seed});
    recording.recorder = &recorder;
    const quillrun::RaceResult alone = quillrun::RunRace(recording);

    quillrun::RaceSetup raced = ShortBotRace();
    raced.ghost = &recorder.Recording();
    GhostWatcher watcher;
    raced.view = &watcher;
    const quillrun::RaceResult withGhost = quillrun::RunRace(raced);
    EXPECT_EQ(watcher.frames, alone.frames);
    // Drawn or not, with a ghost or without, the race is the same.
    quillrun::RaceResult compared = withGhost;
    compared.ghost.reset();
    EXPECT_EQ(quillrun::ToJson(compared), quillrun::ToJson(alone));
}

}  // namespace
