#pragma once

#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/walk_list.h"
#include "engine/math/color.h"
#include "engine/render/pose_track.h"
#include "engine/render/render_frame.h"

namespace engine {

class EngineCore;
class Material;
class Mesh;
class MeshRenderer;
class ShapeRenderer;

// What draws surfaces without a mesh renderer of its own (a terrain, from its height map): the
// renderer asks it for them each frame it draws.
class SurfaceSource {
public:
    struct Surface {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;  // null: white
        Matrix4x4 model = Matrix4x4::Identity();
    };
    virtual ~SurfaceSource() = default;
    virtual void GatherSurfaces(std::vector<Surface>& out) = 0;
};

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
    ~Renderer() override;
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
    void Add(SurfaceSource& source) { sources_.Add(source); }
    void Remove(SurfaceSource& source) { sources_.Remove(source); }
    void Add(ShapeRenderer& shape) { shapes_.Add(shape); }
    void Remove(ShapeRenderer& shape) { shapes_.Remove(shape); }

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
    // The editor's drawing and the vector shapes, as lines and instances of unit shapes.
    void GatherEditorDrawing(RenderFrame& frame);
    void GatherShapes();
    void AddItem(const Mesh* mesh, const Material* material, const Matrix4x4& model,
                 Color tint = Color::White());
    void Gather2D(RenderFrame& frame);
    float StepFraction() const;

    EngineCore& engine_;
    RenderBackend* backend_ = nullptr;
    WalkList<MeshRenderer> renderers_;
    WalkList<SurfaceSource> sources_;
    WalkList<ShapeRenderer> shapes_;
    std::vector<SurfaceSource::Surface> surfaces_;
    // A disc of radius 1 and a square of side 1 in the x-y plane, which shapes are drawn with.
    const Mesh* unitDisc_ = nullptr;
    const Mesh* unitSquare_ = nullptr;
    std::vector<std::unique_ptr<Mesh>> ownedMeshes_;
    std::vector<LineVertex> shapeLines_;
    PoseTrack cameraPose_;
    std::vector<Item> items_;
    RenderFrame frame_;
    RenderStats stats_;
};

}  // namespace engine
