#pragma once

#include <vector>

#include "engine/core/module.h"
#include "engine/core/walk_list.h"
#include "engine/math/color.h"
#include "engine/render/pose_track.h"
#include "engine/render/render_frame.h"

namespace engine {

class EngineCore;
class MeshRenderer;

// The engine's renderer. In the frame's render phase it gathers what the scene shows (the main
// camera's view, the light, every enabled mesh renderer, the debug lines, the particles and the
// 2D layer) into a RenderFrame and hands it to its back end, the window's OpenGL one. Headless
// it has no back end and does nothing, so a headless run costs the same with it as without.
//
// Meshes are batched: every renderer of one mesh and one texture is an instance of one draw,
// its material's base colour going with the instance, so a scene costs a draw call per kind of
// thing in it, not one per thing. Poses are interpolated between the last two physics steps
// (PoseTrack). It reads the scene and never changes it: the game runs the same drawn or not.
class Renderer : public EngineModule {
public:
    explicit Renderer(EngineCore& engine);
    // The engine's renderer, added on first use.
    static Renderer& Of(EngineCore& engine);

    // The back end that draws from now on (not owned); null draws nothing.
    void SetBackend(RenderBackend* backend) { backend_ = backend; }
    RenderBackend* Backend() const { return backend_; }

    // The last frame drawn, and what its drawing took.
    const RenderFrame& Frame() const { return frame_; }
    const RenderStats& Stats() const { return stats_; }

    // Gathers what the scene shows now into `frame`, as the render phase does.
    void Gather(RenderFrame& frame);

    void Add(MeshRenderer& renderer) { renderers_.Add(renderer); }
    void Remove(MeshRenderer& renderer) { renderers_.Remove(renderer); }

    std::vector<PhaseSlot> Phases() const override;
    // After each fixed step, the poses to interpolate from; in the render phase, the frame.
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    struct Item {
        const Mesh* mesh;
        const Texture2D* texture;
        bool transparent;
        MeshInstance instance;
    };

    void GatherView(RenderFrame& frame, float alpha);
    void GatherMeshes(RenderFrame& frame, float alpha);
    void GatherLinesAndParticles(RenderFrame& frame);
    void Gather2D(RenderFrame& frame);
    float StepFraction() const;

    EngineCore& engine_;
    RenderBackend* backend_ = nullptr;
    WalkList<MeshRenderer> renderers_;
    PoseTrack cameraPose_;
    std::vector<Item> items_;
    RenderFrame frame_;
    RenderStats stats_;
};

}  // namespace engine
