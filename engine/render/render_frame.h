#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"

namespace engine {

class Mesh;
class Texture2D;

// One surface to draw: where (its world matrix, pose interpolation applied) and in what colour.
struct MeshInstance {
    Matrix4x4 model;
    Color color;
};

// Every instance of one mesh with one texture: one draw call. Instances of a batch are
// consecutive in RenderFrame::instances.
struct MeshBatch {
    const Mesh* mesh = nullptr;
    const Texture2D* texture = nullptr;  // null: untextured
    std::uint32_t firstInstance = 0;
    std::uint32_t instanceCount = 0;
    bool transparent = false;  // some instance's colour has alpha below 1
};

struct LineVertex {
    Vector3 position;
    Color color;
};

struct ParticleInstance {
    Vector3 position;
    float size = 1;
    Color color;
};

// A screen rectangle in pixels from the bottom-left corner, showing the `uv` region of a
// texture (or plain colour) tinted by `color`.
struct Quad2D {
    Rect rect;
    Rect uv{0, 0, 1, 1};
    Color color;
};

// Consecutive quads of one texture, drawn with one call, in order.
struct QuadBatch {
    const Texture2D* texture = nullptr;  // null: plain colour
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

// Everything one frame draws, as the renderer gathered it from the scene for a back end to
// draw: the view, the light, the meshes in batches, the debug lines, the particles and, over
// them, the 2D quads and text. Its lists keep their room from frame to frame.
struct RenderFrame {
    int width = 1;
    int height = 1;
    Color background = Color::Black();
    // Without a main camera only the 2D layer is drawn, over the background.
    bool hasCamera = false;
    Matrix4x4 view = Matrix4x4::Identity();
    Matrix4x4 projection = Matrix4x4::Identity();
    Vector3 cameraPosition;
    // The direction the light travels, unit length; zero with no light.
    Vector3 lightDirection;
    Color lightColor = Color::Black();
    Color ambientLight;

    std::vector<MeshInstance> instances;
    std::vector<MeshBatch> batches;
    // Pairs of vertices, one line each: tested against depth, and drawn over the scene.
    std::vector<LineVertex> lines;
    std::vector<LineVertex> overlayLines;
    std::vector<ParticleInstance> particles;
    std::vector<Quad2D> quads;
    std::vector<QuadBatch> quadBatches;

    void Clear() {
        instances.clear();
        batches.clear();
        lines.clear();
        overlayLines.clear();
        particles.clear();
        quads.clear();
        quadBatches.clear();
    }
};

// What a back end issued for a frame: draw calls, and changes of GPU state between them
// (programs, vertex arrays, textures, blending and depth settings bound anew).
struct RenderStats {
    int drawCalls = 0;
    int stateChanges = 0;
    int triangles = 0;
    int instances = 0;
};

// Draws frames: the OpenGL back end of the window, or a test's stand-in. The renderer with no
// back end (headless) gathers nothing and draws nothing.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Draw(const RenderFrame& frame, RenderStats& stats) = 0;
};

}  // namespace engine
