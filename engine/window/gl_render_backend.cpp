/*
 * Turns a RenderFrame into OpenGL calls. Draw streams the instances, then runs the passes in a
 * fixed order: opaque meshes, lines, transparent meshes, particles, overlay lines and the 2D
 * layer. The passes fetch GPU copies through MeshOf and TextureOf, which upload on first use or
 * when an asset's version has changed. Binds and switches go through small setters that remember
 * the last value and skip repeats, so code that changes the same state directly must leave those
 * remembered values correct.
 */
#include "engine/window/gl_render_backend.h"

#include <cstddef>

#include "engine/geometry/mesh.h"
#include "engine/render/texture2d.h"

namespace engine {
namespace {

// Sixteen floats of matrix and four of colour. InstanceAttributes steps through the columns by
// hand, so padding or a new field would shift what the shader reads.
static_assert(sizeof(MeshInstance) == 20 * sizeof(float), "instances stream as 20 floats");
static_assert(sizeof(LineVertex) == 7 * sizeof(float));
static_assert(sizeof(ParticleInstance) == 8 * sizeof(float));

constexpr int kForgetEvery = 120;  // frames between sweeps for assets that are gone
constexpr int kQuadFloats = 8;     // x, y, u, v, r, g, b, a

// With a buffer bound, OpenGL reads the pointer argument of an attribute as a byte offset into
// that buffer.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// The setting is recorded in the bound vertex array together with the buffer bound to
// GL_ARRAY_BUFFER at this moment, so both must be bound first. A divisor of 0 advances the
// attribute per vertex, and 1 per instance.
void FloatAttribute(GLuint location, int size, std::size_t stride, std::size_t offset,
                    GLuint divisor = 0) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          Offset(offset));
    glVertexAttribDivisor(location, divisor);
}

// Points a mesh's vertex array at the instances of a batch, which start `first` instances into
// the instance buffer (bound).
void InstanceAttributes(std::size_t first) {
    // With 80-byte instances, a batch starting at instance 3 has base 240, and its matrix column 2
    // is read from 240 + 32 = 272. OpenGL 3.3 has no draw call that takes a first instance, so the
    // offset goes into the attributes instead.
    const std::size_t base = first * sizeof(MeshInstance);
    for (GLuint column = 0; column < 4; ++column) {
        FloatAttribute(gl::kModel + column, 4, sizeof(MeshInstance),
                       base + column * 4 * sizeof(float), 1);
    }
    FloatAttribute(gl::kColor, 4, sizeof(MeshInstance), base + offsetof(MeshInstance, color), 1);
}

// Streams `bytes` into a buffer, letting the driver drop what the last frame drew from.
void Stream(GLenum target, GLuint buffer, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer);
    // Passing null gives the buffer fresh storage, so the copy below need not wait for draws still
    // reading the old contents.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void SetMatrix(GLint location, const Matrix4x4& m) {
    // GL_FALSE means no transposing: the sixteen floats are taken column by column.
    glUniformMatrix4fv(location, 1, GL_FALSE, m.Data());
}

}  // namespace

// Sets up what lasts as long as the backend: programs, streaming buffers, vertex arrays and the
// white texture. It binds directly rather than through the counting setters, since stats_ is null
// here.
GlRenderBackend::GlRenderBackend() {
    meshProgram_ = gl::MakeMeshProgram();
    lineProgram_ = gl::MakeLineProgram();
    particleProgram_ = gl::MakeParticleProgram();
    quadProgram_ = gl::MakeQuadProgram();
    glGenBuffers(1, &instanceBuffer_);

    glGenVertexArrays(1, &lineArray_);
    glGenBuffers(1, &lineBuffer_);
    glBindVertexArray(lineArray_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    FloatAttribute(gl::kPosition, 3, sizeof(LineVertex), offsetof(LineVertex, position));
    FloatAttribute(gl::kColor, 4, sizeof(LineVertex), offsetof(LineVertex, color));

    glGenVertexArrays(1, &particleArray_);
    glGenBuffers(1, &particleCorners_);
    glGenBuffers(1, &particleBuffer_);
    glBindVertexArray(particleArray_);
    // The corners are in triangle-strip order and lie half a unit either side of the centre, so a
    // particle's size is the full side of its square.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    FloatAttribute(gl::kCorner, 2, 2 * sizeof(float), 0);
    // Attributes set from here on read the per-particle buffer, while the corner attribute keeps
    // the buffer it was set with.
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    FloatAttribute(gl::kPosition, 3, sizeof(ParticleInstance), offsetof(ParticleInstance, position),
                   1);
    FloatAttribute(gl::kSize, 1, sizeof(ParticleInstance), offsetof(ParticleInstance, size), 1);
    FloatAttribute(gl::kColor, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color), 1);

    glGenVertexArrays(1, &quadArray_);
    glGenBuffers(1, &quadBuffer_);
    glBindVertexArray(quadArray_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    const std::size_t stride = kQuadFloats * sizeof(float);
    FloatAttribute(gl::kPosition, 2, stride, 0);
    FloatAttribute(gl::kUv, 2, stride, 2 * sizeof(float));
    FloatAttribute(gl::kColor, 4, stride, 4 * sizeof(float));
    // Vertex array 0 is what vertexArray_ starts with, and likewise texture 0 below for texture_,
    // so the remembered bindings match the real ones.
    glBindVertexArray(0);

    // Untextured surfaces sample white.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter needs mipmaps. With only one level the texture would be
    // incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Front faces wind clockwise, seen from the front, in the engine's left-handed axes; the
    // projection keeps the handedness, so they wind clockwise on the screen too.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Deletes every GL object the backend made, so the context must still be current.
GlRenderBackend::~GlRenderBackend() {
    for (auto& [id, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vertexArray);
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
    }
    for (auto& [id, texture] : textures_) glDeleteTextures(1, &texture.id);
    const GLuint buffers[] = {instanceBuffer_, lineBuffer_, particleCorners_, particleBuffer_,
                              quadBuffer_};
    glDeleteBuffers(5, buffers);
    const GLuint arrays[] = {lineArray_, particleArray_, quadArray_};
    glDeleteVertexArrays(3, arrays);
    glDeleteTextures(1, &white_);
    for (GLuint program : {meshProgram_.id, lineProgram_.id, particleProgram_.id, quadProgram_.id})
        glDeleteProgram(program);
}

void GlRenderBackend::Draw(const RenderFrame& frame, RenderStats& stats) {
    stats_ = &stats;
    // The sweep runs on every 120th frame, before any pass has fetched a mesh or texture.
    if (++frames_ % kForgetEvery == 0) Forget();
    glViewport(0, 0, frame.width, frame.height);
    const Color& c = frame.background;
    glClearColor(c.r, c.g, c.b, 1.0f);
    SetDepth(true, true);  // a depth buffer masked from writing is not cleared
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.hasCamera) {
        viewProjection_ = frame.projection * frame.view;
        // The instances of every batch, opaque and transparent, go up at once.
        if (!frame.instances.empty()) {
            Stream(GL_ARRAY_BUFFER, instanceBuffer_, frame.instances.data(),
                   frame.instances.size() * sizeof(MeshInstance));
        }
        // Opaque surfaces go first to fill the depth buffer that the later passes test against.
        // Transparent meshes and particles then blend over what is already there, and the overlay
        // lines come after all other 3D drawing.
        DrawMeshes(frame, false);
        DrawLines(frame.lines, false);
        DrawMeshes(frame, true);
        DrawParticles(frame);
        DrawLines(frame.overlayLines, true);
    }
    // The 2D layer does not depend on the camera, so it is drawn even in a frame without one.
    Draw2D(frame);
    BindVertexArray(0);
    stats_ = nullptr;
}

// Called twice a frame over the same batch list, each time drawing only the batches whose flag
// matches.
void GlRenderBackend::DrawMeshes(const RenderFrame& frame, bool transparent) {
    bool any = false;
    // Looks for a matching batch first, so an empty pass binds nothing and adds nothing to the
    // counts.
    for (const MeshBatch& batch : frame.batches) any |= batch.transparent == transparent;
    if (!any) return;
    UseProgram(meshProgram_.id);
    SetMatrix(meshProgram_.viewProjection, viewProjection_);
    const Vector3& d = frame.lightDirection;
    glUniform3f(meshProgram_.lightDirection, d.x, d.y, d.z);
    const Color& light = frame.lightColor;
    glUniform3f(meshProgram_.lightColor, light.r, light.g, light.b);
    const Color& ambient = frame.ambientLight;
    glUniform3f(meshProgram_.ambient, ambient.r, ambient.g, ambient.b);
    // Texture unit 0 is the one BindTexture binds to.
    glUniform1i(meshProgram_.baseMap, 0);
    SetBlending(transparent);
    // Transparent surfaces are hidden by nearer opaque ones but write no depth, so they do not
    // block what is drawn behind them later.
    SetDepth(true, !transparent);
    SetCulling(true);
    for (const MeshBatch& batch : frame.batches) {
        if (batch.transparent != transparent) continue;
        // This must come before the binds below, because an upload binds its own vertex array and
        // array buffer.
        const GpuMesh& mesh = MeshOf(*batch.mesh);
        BindVertexArray(mesh.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // Batches can share a mesh, and so its vertex array, so the instance attributes are
        // pointed anew for each batch.
        InstanceAttributes(batch.firstInstance);
        ++stats_->stateChanges;  // the instances of the batch, bound
        BindTexture(TextureOf(batch.texture));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instanceCount));
        ++stats_->drawCalls;
        stats_->instances += static_cast<int>(batch.instanceCount);
        // A mesh of 36 indices drawn 10 times adds 10 * 12 = 120 triangles.
        stats_->triangles += static_cast<int>(batch.instanceCount) * (mesh.indexCount / 3);
    }
}

// Vertices are taken in pairs, one pair to a line. Both line passes refill the same buffer, which
// works because Stream gives it new storage each time.
void GlRenderBackend::DrawLines(const std::vector<LineVertex>& lines, bool overlay) {
    if (lines.empty()) return;
    Stream(GL_ARRAY_BUFFER, lineBuffer_, lines.data(), lines.size() * sizeof(LineVertex));
    UseProgram(lineProgram_.id);
    SetMatrix(lineProgram_.viewProjection, viewProjection_);
    BindVertexArray(lineArray_);
    SetBlending(true);
    // Overlay lines skip the depth test and so show through surfaces. Neither kind writes depth.
    SetDepth(!overlay, false);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    ++stats_->drawCalls;
}

void GlRenderBackend::DrawParticles(const RenderFrame& frame) {
    if (frame.particles.empty()) return;
    Stream(GL_ARRAY_BUFFER, particleBuffer_, frame.particles.data(),
           frame.particles.size() * sizeof(ParticleInstance));
    UseProgram(particleProgram_.id);
    SetMatrix(particleProgram_.viewProjection, viewProjection_);
    // The view's rows are the camera's axes in world space.
    const Matrix4x4& v = frame.view;
    glUniform3f(particleProgram_.cameraRight, v(0, 0), v(0, 1), v(0, 2));
    glUniform3f(particleProgram_.cameraUp, v(1, 0), v(1, 1), v(1, 2));
    BindVertexArray(particleArray_);
    SetBlending(true);
    SetDepth(true, false);
    // The corner order winds anticlockwise on the screen, which counts as a back face here, so
    // culling would remove the particles.
    SetCulling(false);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(frame.particles.size()));
    ++stats_->drawCalls;
    stats_->instances += static_cast<int>(frame.particles.size());
}

void GlRenderBackend::Draw2D(const RenderFrame& frame) {
    if (frame.quads.empty()) return;
    quadVertices_.clear();
    for (const Quad2D& q : frame.quads) {
        const float x0 = q.rect.XMin(), y0 = q.rect.YMin(), x1 = q.rect.XMax(), y1 = q.rect.YMax();
        const float u0 = q.uv.XMin(), v0 = q.uv.YMin(), u1 = q.uv.XMax(), v1 = q.uv.YMax();
        // Two triangles that share the diagonal from (x0, y0) to (x1, y1), six vertices per quad.
        const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                     {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
        for (const auto& corner : corners) {
            quadVertices_.insert(quadVertices_.end(), corner, corner + 4);
            quadVertices_.insert(quadVertices_.end(), {q.color.r, q.color.g, q.color.b, q.color.a});
        }
    }
    Stream(GL_ARRAY_BUFFER, quadBuffer_, quadVertices_.data(),
           quadVertices_.size() * sizeof(float));
    UseProgram(quadProgram_.id);
    glUniform2f(quadProgram_.screenSize, static_cast<float>(frame.width),
                static_cast<float>(frame.height));
    glUniform1i(quadProgram_.image, 0);
    BindVertexArray(quadArray_);
    SetBlending(true);
    // Without depth, quads cover each other purely in list order, so the batches must be drawn in
    // the order given.
    SetDepth(false, false);
    SetCulling(false);
    for (const QuadBatch& batch : frame.quadBatches) {
        BindTexture(TextureOf(batch.texture));
        // A batch with firstQuad 5 and quadCount 2 starts at vertex 30 and draws 12.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstQuad * 6),
                     static_cast<GLsizei>(batch.quadCount * 6));
        ++stats_->drawCalls;
        stats_->triangles += static_cast<int>(batch.quadCount * 2);
    }
}

// Returns the GPU copy of a mesh, uploading it if needed. The reference points into meshes_ and
// holds until Forget erases the entry; adding other meshes does not move it.
const GlRenderBackend::GpuMesh& GlRenderBackend::MeshOf(const Mesh& mesh) {
    GpuMesh& gpu = meshes_[mesh.Id()];
    // A new entry has version 0, which could equal the mesh's own, so the vertex array is checked
    // as well.
    if (gpu.vertexArray && gpu.version == mesh.Version()) return gpu;
    if (!gpu.vertexArray) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertices);
        glGenBuffers(1, &gpu.indices);
    }
    // A mesh without normals is lit with normals worked out from its triangles.
    std::vector<Vector3> computed;
    const std::vector<Vector3>* normals = &mesh.Normals();
    if (normals->empty()) {
        // Normals are worked out on a copy, which leaves the caller's mesh as it was.
        Mesh copy;
        copy.SetVertices(mesh.Vertices());
        copy.SetTriangles(mesh.Triangles());
        copy.RecalculateNormals();
        computed = copy.Normals();
        normals = &computed;
    }
    const auto& positions = mesh.Vertices();
    const auto& uv = mesh.UV();
    std::vector<float> interleaved;
    interleaved.reserve(positions.size() * 8);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vector3 p = positions[i], n = (*normals)[i];
        // Without texture coordinates every vertex gets (0, 0). A list that is not empty is
        // indexed by vertex, so it needs an entry for each position.
        const Vector2 t = uv.empty() ? Vector2{} : uv[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    const std::vector<int>& triangles = mesh.Triangles();
    BindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    const std::size_t stride = 8 * sizeof(float);
    FloatAttribute(gl::kPosition, 3, stride, 0);
    FloatAttribute(gl::kNormal, 3, stride, 3 * sizeof(float));
    FloatAttribute(gl::kUv, 2, stride, 6 * sizeof(float));
    // The index buffer binding belongs to the vertex array, so this must follow BindVertexArray.
    // Draws then find the indices by binding the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(int)),
                 triangles.data(), GL_STATIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(triangles.size());
    gpu.version = mesh.Version();
    return gpu;
}

// Returns the GL name to sample from: white for null or zero width, so a tint passes through
// unchanged, otherwise the uploaded copy. After an upload the texture is already bound, and the
// caller's BindTexture costs nothing.
GLuint GlRenderBackend::TextureOf(const Texture2D* texture) {
    if (!texture || texture->Width() == 0) return white_;
    GpuTexture& gpu = textures_[texture->Id()];
    if (gpu.id && gpu.version == texture->Version()) return gpu.id;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    BindTexture(gpu.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->Pixels().data());
    const bool point = texture->filterMode == Texture2D::FilterMode::Point;
    // Both minifying filters below read mipmaps, so the chain is rebuilt with each upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    gpu.version = texture->Version();
    return gpu.id;
}

// Drops the GPU copies of assets whose id is no longer in the object table.
void GlRenderBackend::Forget() {
    std::erase_if(meshes_, [](auto& entry) {
        if (ObjectTable::Find(entry.first)) return false;
        glDeleteVertexArrays(1, &entry.second.vertexArray);
        glDeleteBuffers(1, &entry.second.vertices);
        glDeleteBuffers(1, &entry.second.indices);
        return true;
    });
    std::erase_if(textures_, [](auto& entry) {
        if (ObjectTable::Find(entry.first)) return false;
        glDeleteTextures(1, &entry.second.id);
        return true;
    });
    // OpenGL may hand out a deleted name again. If the old name were still remembered, binding the
    // new object would be skipped as a repeat.
    vertexArray_ = 0;
    texture_ = 0;
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderBackend::ReadPixels(int width, int height, Texture2D& into) const {
    // If the texture cannot take the size, nothing is read back.
    if (!into.Reinitialize(width, height)) return;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<Color> colors(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // The alpha left in the framebuffer by blending is replaced with 255.
        colors[i] = Color::FromRgba8(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], 255);
    }
    into.SetPixels(colors);
}

// Counts without checking stats_, so it may only be called during Draw.
void GlRenderBackend::UseProgram(GLuint program) {
    if (program_ == program) return;
    glUseProgram(program);
    program_ = program;
    ++stats_->stateChanges;
}

void GlRenderBackend::BindVertexArray(GLuint vertexArray) {
    if (vertexArray_ == vertexArray) return;
    glBindVertexArray(vertexArray);
    vertexArray_ = vertexArray;
    if (stats_) ++stats_->stateChanges;
}

void GlRenderBackend::BindTexture(GLuint texture) {
    if (texture_ == texture) return;
    // The texture is bound to the active unit, so unit 0 is selected first to match the samplers.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    texture_ = texture;
    if (stats_) ++stats_->stateChanges;
}

void GlRenderBackend::SetBlending(bool on) {
    // The remembered value starts at -1, which equals neither 0 nor 1, so the first call always
    // reaches OpenGL.
    if (blending_ == static_cast<int>(on)) return;
    on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    blending_ = on;
    ++stats_->stateChanges;
}

// Test and write are remembered separately, so a call can count as zero, one or two state changes.
void GlRenderBackend::SetDepth(bool test, bool write) {
    if (depthTest_ != static_cast<int>(test)) {
        test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        depthTest_ = test;
        ++stats_->stateChanges;
    }
    if (depthWrite_ != static_cast<int>(write)) {
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        depthWrite_ = write;
        ++stats_->stateChanges;
    }
}

void GlRenderBackend::SetCulling(bool on) {
    if (culling_ == static_cast<int>(on)) return;
    on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    culling_ = on;
    ++stats_->stateChanges;
}

}  // namespace engine
