/*
 * Turns the scene into a RenderFrame and passes it to the back end. After a fixed step, Run
 * records the root poses of the mesh renderers and the main camera; in the render phase Gather
 * blends them by StepFraction and the back end draws the result. Order matters inside Gather: the
 * view settles whether there is a camera, GatherMeshes fills items_ from shapes, surface sources
 * and mesh renderers and sorts it into batches, and GatherEditorDrawing then collects the outlines
 * GatherShapes left in shapeLines_. The 2D layer is gathered with or without a camera.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/engine_core.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/draw_2d.h"
#include "engine/render/editor_drawing.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen.h"
#include "engine/render/shape_renderer.h"

namespace engine {
namespace {

// After every other module of the fixed step, the simulation's included.
constexpr int kAfterTheStep = 1 << 20;

// Built from position, rotation and scale alone, so the matrix cannot carry shear.
Matrix4x4 WorldMatrix(const Transform& transform) {
    return Matrix4x4::TRS(transform.Position(), transform.Rotation(), transform.LossyScale());
}

}  // namespace

Renderer::Renderer(EngineCore& engine) : engine_(engine) {}

// Defined here, where mesh.h is included: destroying ownedMeshes_ needs the complete Mesh, which
// the header only forward-declares.
Renderer::~Renderer() = default;

Renderer& Renderer::Of(EngineCore& engine) {
    if (auto* renderer = engine.FindModule<Renderer>()) return *renderer;
    return engine.AddModule<Renderer>();
}

std::vector<PhaseSlot> Renderer::Phases() const {
    return {{FramePhase::FixedStep, kAfterTheStep}, {FramePhase::Render, 0}};
}

void Renderer::Run(FramePhase phase, EngineCore&) {
    // Without a back end the pose tracks are not stepped either, so after one is set, smoothing
    // begins once two fixed steps have run.
    if (!backend_) return;
    if (phase == FramePhase::FixedStep) {
        renderers_.ForEach([](MeshRenderer& r) { r.pose_.Step(r.GetTransform().Root()); });
        // One track serves whichever camera is main; when that camera has another root,
        // PoseTrack::Step sees the new address and starts afresh.
        if (Camera* camera = Camera::MainOf(engine_))
            cameraPose_.Step(camera->GetTransform().Root());
        return;
    }
    Gather(frame_);
    stats_ = {};
    backend_->Draw(frame_, stats_);
}

// How far game time has gone past the last fixed step, as a fraction of a step: with steps of
// 0.02, a time of 1.015 and a fixed time of 1.0 it gives 0.75. PoseTrack::Correction clamps it to
// 0 to 1.
float Renderer::StepFraction() const {
    const Clock& clock = engine_.GetClock();
    // Written as a negation so that NaN is caught along with zero and negative steps; 1 means the
    // pose of the last step.
    if (!(clock.fixedDeltaTime > 0)) return 1;
    return static_cast<float>((clock.time - clock.fixedTime) / clock.fixedDeltaTime);
}

void Renderer::Gather(RenderFrame& frame) {
    frame.Clear();
    const ScreenSize screen = Screen::Of(engine_);
    frame.width = screen.width;
    frame.height = screen.height;
    // Taken once, so the camera and the meshes are drawn at the same moment between steps.
    const float alpha = StepFraction();
    GatherView(frame, alpha);
    if (frame.hasCamera) {
        GatherMeshes(frame, alpha);
        GatherLinesAndParticles(frame);
        GatherEditorDrawing(frame);
    }
    Gather2D(frame);
}

// Needs the frame's width and height already set, for the aspect ratio. RenderFrame::Clear empties
// only the lists, so the light values are written in both branches below; otherwise the last
// frame's light would linger.
void Renderer::GatherView(RenderFrame& frame, float alpha) {
    Camera* camera = Camera::MainOf(engine_);
    frame.hasCamera = camera != nullptr;
    if (!camera) {
        frame.background = Color::Black();
        return;
    }
    Transform& transform = camera->GetTransform();
    const Matrix4x4 correction = cameraPose_.Correction(transform.Root(), alpha);
    frame.background = camera->backgroundColor;
    // The correction moves the camera's root in the world, so the drawn camera's world matrix is
    // correction * camera. The view is the inverse of that product, which puts the inverse
    // correction on the right.
    frame.view = camera->WorldToCameraMatrix() * correction.Inverse();
    frame.projection = camera->ProjectionMatrix(static_cast<float>(frame.width) /
                                                static_cast<float>(frame.height));
    frame.cameraPosition = correction.MultiplyPoint3x4(transform.Position());
    if (const Light* light = Light::MainOf(engine_)) {
        frame.lightDirection = light->GetTransform().Forward().Normalized();
        frame.lightColor = light->color * light->intensity;
        frame.ambientLight = light->ambientLight;
    } else {
        // Unlit, a scene still shows its shapes in their colours.
        frame.lightDirection = Vector3::Zero();
        frame.lightColor = Color::Black();
        frame.ambientLight = Color::White();
    }
}

void Renderer::GatherMeshes(RenderFrame& frame, float alpha) {
    items_.clear();
    GatherShapes();
    // GatherSurfaces is handed a list to add to, so it is emptied first; otherwise last frame's
    // surfaces would be drawn again.
    surfaces_.clear();
    sources_.ForEach([&](SurfaceSource& source) { source.GatherSurfaces(surfaces_); });
    for (const SurfaceSource::Surface& surface : surfaces_)
        AddItem(surface.mesh, surface.material, surface.model);
    renderers_.ForEach([&](MeshRenderer& renderer) {
        const MeshFilter* filter = renderer.GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->SharedMesh().Get() : nullptr;
        if (!mesh || mesh->Triangles().empty()) return;
        const Material* material = renderer.sharedMaterial_.Get();
        Color color = Color::White();
        const Texture2D* texture = nullptr;
        if (material) {
            if (material->HasColor(Material::kBaseColor))
                color = material->GetColor(Material::kBaseColor);
            texture = material->GetTexture(Material::kBaseMap);
            // A texture of zero width has no pixels to sample; null makes the batch untextured and
            // keeps the material's colour.
            if (texture && texture->Width() == 0) texture = nullptr;
        }
        Transform& transform = renderer.GetTransform();
        const Matrix4x4 correction = renderer.pose_.Correction(transform.Root(), alpha);
        // The correction goes on the left because it acts in world space, after the object's own
        // matrix. Only the colour's alpha marks an item transparent; the texture's alpha is not
        // consulted.
        items_.push_back(Item{mesh, texture, color.a < 1.0f,
                              MeshInstance{correction * WorldMatrix(transform), color}});
    });
    // Opaque first, then by mesh and texture: each run of one mesh and texture is one draw.
    // Stable, so the instances of a batch keep the renderers' order from frame to frame.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        // False sorts before true, which puts opaque items first. Meshes and textures compare by
        // address: enough to bring equal ones together, but their order means nothing more.
        return std::tie(a.transparent, a.mesh, a.texture) <
               std::tie(b.transparent, b.mesh, b.texture);
    });
    // A new batch opens wherever mesh, texture or transparency changes. Sorted items A, A, B give
    // two batches: first instance 0 with count 2, then first instance 2 with count 1.
    for (const Item& item : items_) {
        MeshBatch* last = frame.batches.empty() ? nullptr : &frame.batches.back();
        if (!last || last->mesh != item.mesh || last->texture != item.texture ||
            last->transparent != item.transparent) {
            frame.batches.push_back(MeshBatch{item.mesh, item.texture,
                                              static_cast<std::uint32_t>(frame.instances.size()), 0,
                                              item.transparent});
            // Taken again after push_back, which may have moved the batches.
            last = &frame.batches.back();
        }
        frame.instances.push_back(item.instance);
        ++last->instanceCount;
    }
}

void Renderer::GatherLinesAndParticles(RenderFrame& frame) {
    if (const auto* drawing = engine_.FindModule<DebugDrawing>()) {
        for (const DebugLine& line : drawing->Lines()) {
            // Both ends of a line go to the same list, since each list is read as pairs of
            // vertices.
            auto& list = line.depthTest ? frame.lines : frame.overlayLines;
            list.push_back({line.from, line.color});
            list.push_back({line.to, line.color});
        }
    }
    if (const auto* simulation = engine_.FindModule<ParticleSimulation>()) {
        for (const ParticleSystem* system : simulation->Systems()) {
            for (const ParticleSystem::Particle& p : system->Particles())
                frame.particles.push_back({p.position, p.size, p.color});
        }
    }
}

// Quads and batches are copied whole and together, because a batch's firstQuad is an index into
// the quads.
void Renderer::Gather2D(RenderFrame& frame) {
    const auto* drawing = engine_.FindModule<Draw2D>();
    if (!drawing) return;
    frame.quads.assign(drawing->Quads().begin(), drawing->Quads().end());
    frame.quadBatches.assign(drawing->Batches().begin(), drawing->Batches().end());
}

// Queues one instance for GatherMeshes to sort. The tint multiplies the material's base colour, or
// stands as the colour itself when there is no material, as with shapes. Must run after items_ is
// cleared and before it is sorted.
void Renderer::AddItem(const Mesh* mesh, const Material* material, const Matrix4x4& model,
                       Color tint) {
    if (!mesh || mesh->Triangles().empty()) return;
    Color color = tint;
    const Texture2D* texture = nullptr;
    if (material) {
        if (material->HasColor(Material::kBaseColor))
            color = material->GetColor(Material::kBaseColor) * tint;
        texture = material->GetTexture(Material::kBaseMap);
        if (texture && texture->Width() == 0) texture = nullptr;
    }
    items_.push_back(Item{mesh, texture, color.a < 1.0f, MeshInstance{model, color}});
}

namespace {

constexpr int kCircleSegments = 32;

// Point i of `segments` around the unit circle in the x-y plane, anticlockwise from +x: with 32
// segments, i = 8 is a quarter turn, (0, 1, 0) but for rounding.
Vector3 OnCircle(int i, int segments) {
    const float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    return {std::cos(a), std::sin(a), 0};
}

void AddLine(std::vector<LineVertex>& lines, Vector3 from, Vector3 to, Color color) {
    lines.push_back({from, color});
    lines.push_back({to, color});
}

}  // namespace

void Renderer::GatherShapes() {
    if (shapes_.Count() == 0) return;
    // The unit meshes are built once, when the first shape is drawn, and every later shape scales
    // them. unitDisc_ stands for both, so the two must be set together.
    if (!unitDisc_) {
        auto* disc = new Mesh();
        std::vector<Vector3> vertices{Vector3::Zero()};
        std::vector<int> triangles;
        for (int i = 0; i < kCircleSegments; ++i) {
            vertices.push_back(OnCircle(i, kCircleSegments));
            // A fan about vertex 0, with the rim at 1 to 32. The modulo closes it: the last
            // triangle, i = 31, is 0, 1, 32.
            triangles.insert(triangles.end(), {0, 1 + (i + 1) % kCircleSegments, 1 + i});
        }
        disc->SetVertices(std::move(vertices));
        disc->SetTriangles(std::move(triangles));
        disc->RecalculateNormals();
        auto* square = new Mesh();
        square->SetVertices(
            {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
        // Wound clockwise seen from +z like the disc's fan, so both shapes face the same way.
        square->SetTriangles({0, 2, 1, 0, 3, 2});
        square->RecalculateNormals();
        // ownedMeshes_ frees the meshes with the renderer; the raw pointers stay valid as the
        // vector grows, because the meshes themselves do not move.
        ownedMeshes_.emplace_back(disc);
        ownedMeshes_.emplace_back(square);
        unitDisc_ = disc;
        unitSquare_ = square;
    }
    shapes_.ForEach([&](ShapeRenderer& shape) {
        const Transform& transform = shape.GetTransform();
        const Matrix4x4 world = WorldMatrix(transform);
        if (auto* disc = dynamic_cast<DiscShape*>(&shape)) {
            if (shape.filled) {
                AddItem(unitDisc_, nullptr,
                        world * Matrix4x4::Scale({disc->radius, disc->radius, 1}), shape.color);
            } else {
                // Needs no modulo: point 32 is a full turn and meets point 0 again. The lines wait
                // in shapeLines_ for GatherEditorDrawing.
                for (int i = 0; i < kCircleSegments; ++i)
                    AddLine(shapeLines_,
                            world.MultiplyPoint3x4(OnCircle(i, kCircleSegments) * disc->radius),
                            world.MultiplyPoint3x4(OnCircle(i + 1, kCircleSegments) * disc->radius),
                            shape.color);
            }
        } else if (auto* rectangle = dynamic_cast<RectangleShape*>(&shape)) {
            if (shape.filled) {
                AddItem(unitSquare_, nullptr,
                        world * Matrix4x4::Scale({rectangle->width, rectangle->height, 1}),
                        shape.color);
            } else {
                const float w = rectangle->width / 2, h = rectangle->height / 2;
                const Vector3 corners[4] = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
                for (int i = 0; i < 4; ++i)
                    AddLine(shapeLines_, world.MultiplyPoint3x4(corners[i]),
                            world.MultiplyPoint3x4(corners[(i + 1) % 4]), shape.color);
            }
        }
    });
}

void Renderer::GatherEditorDrawing(RenderFrame& frame) {
    // Done before the early return below, so outlines are drawn even with no EditorDrawing module.
    // GatherShapes only appends, so without the clear they would pile up from frame to frame.
    frame.lines.insert(frame.lines.end(), shapeLines_.begin(), shapeLines_.end());
    shapeLines_.clear();
    const auto* drawing = engine_.FindModule<EditorDrawing>();
    if (!drawing) return;
    for (const DebugLine& line : drawing->Lines())
        AddLine(frame.lines, line.from, line.to, line.color);
    // A sphere as rings: three great circles for a wire one, and a ring every 30 degrees of
    // latitude and longitude for a solid one, which reads as filled from any side.
    for (const GizmoSphere& sphere : drawing->Spheres()) {
        const int rings = sphere.wire ? 1 : 3;
        // Wire gives k = 0 alone, the equator; solid gives k = -2 to 2, latitudes -60 to 60
        // degrees. The poles are left out, where a ring would shrink to a point. At 60 degrees a
        // sphere of radius 1 has r = 0.5 and y about 0.87.
        for (int k = -rings + 1; k < rings; ++k) {
            const float lat = static_cast<float>(k) * Mathf::PI / 6;
            const float r = sphere.radius * std::cos(lat), y = sphere.radius * std::sin(lat);
            for (int i = 0; i < kCircleSegments; ++i) {
                const Vector3 a = OnCircle(i, kCircleSegments),
                              b = OnCircle(i + 1, kCircleSegments);
                AddLine(frame.lines, sphere.center + Vector3{a.x * r, y, a.y * r},
                        sphere.center + Vector3{b.x * r, y, b.y * r}, sphere.color);
            }
        }
        const int meridians = sphere.wire ? 2 : 6;
        for (int m = 0; m < meridians; ++m) {
            // Each meridian is a full circle, so half a turn covers the sphere: 0 and 90 degrees
            // for wire, 0 to 150 by 30 for solid.
            const float turn = static_cast<float>(m) * Mathf::PI / static_cast<float>(meridians);
            const Vector3 across{std::cos(turn), 0, std::sin(turn)};
            for (int i = 0; i < kCircleSegments; ++i) {
                const Vector3 a = OnCircle(i, kCircleSegments),
                              b = OnCircle(i + 1, kCircleSegments);
                AddLine(frame.lines,
                        sphere.center + (across * a.x + Vector3::Up() * a.y) * sphere.radius,
                        sphere.center + (across * b.x + Vector3::Up() * b.y) * sphere.radius,
                        sphere.color);
            }
        }
    }
}

}  // namespace engine
