#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/render_frame.h"
#include "engine/window/gl_programs.h"

namespace engine {

class Texture2D;

// Draws the renderer's frames with OpenGL 3.3 core: a draw call per mesh batch (instanced, the
// instances' matrices and colours streamed each frame), one for the depth-tested debug lines,
// one for the particles, one for the lines drawn over everything, and one per texture run of
// the 2D layer. Meshes and textures go to the GPU on first use and again when their version
// moves; those of destroyed assets are let go. Counts its draw calls and the state it binds.
//
// Made and used with the window's OpenGL context current.
class GlRenderBackend : public RenderBackend {
public:
    // Throws std::runtime_error when the shaders do not build.
    GlRenderBackend();
    ~GlRenderBackend() override;
    GlRenderBackend(const GlRenderBackend&) = delete;
    GlRenderBackend& operator=(const GlRenderBackend&) = delete;

    void Draw(const RenderFrame& frame, RenderStats& stats) override;
    // The pixels of the frame just drawn (before it is presented), bottom row first, opaque.
    void ReadPixels(int width, int height, Texture2D& into) const;

private:
    struct GpuMesh {
        GLuint vertexArray = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        std::uint32_t version = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        std::uint32_t version = 0;
    };

    const GpuMesh& MeshOf(const Mesh& mesh);
    GLuint TextureOf(const Texture2D* texture);
    void Forget();  // resources of assets that are gone

    void DrawMeshes(const RenderFrame& frame, bool transparent);
    void DrawLines(const std::vector<LineVertex>& lines, bool overlay);
    void DrawParticles(const RenderFrame& frame);
    void Draw2D(const RenderFrame& frame);

    // State binds, each counted when it changes anything.
    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vertexArray);
    void BindTexture(GLuint texture);
    void SetBlending(bool on);
    void SetDepth(bool test, bool write);
    void SetCulling(bool on);

    gl::MeshProgram meshProgram_;
    gl::LineProgram lineProgram_;
    gl::ParticleProgram particleProgram_;
    gl::QuadProgram quadProgram_;
    GLuint instanceBuffer_ = 0;
    GLuint lineArray_ = 0, lineBuffer_ = 0;
    GLuint particleArray_ = 0, particleCorners_ = 0, particleBuffer_ = 0;
    GLuint quadArray_ = 0, quadBuffer_ = 0;
    GLuint white_ = 0;
    std::unordered_map<ObjectId, GpuMesh, ObjectIdHash> meshes_;
    std::unordered_map<ObjectId, GpuTexture, ObjectIdHash> textures_;
    std::vector<float> quadVertices_;
    std::uint64_t frames_ = 0;

    RenderStats* stats_ = nullptr;
    Matrix4x4 viewProjection_;
    GLuint program_ = 0, vertexArray_ = 0, texture_ = 0;
    int blending_ = -1, depthTest_ = -1, depthWrite_ = -1, culling_ = -1;  // -1: not known yet
};

}  // namespace engine
