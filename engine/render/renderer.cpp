#include "engine/render/renderer.h"

#include <algorithm>
#include <tuple>

#include "engine/core/engine_core.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/draw_2d.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

// After every other module of the fixed step, the simulation's included.
constexpr int kAfterTheStep = 1 << 20;

Matrix4x4 WorldMatrix(const Transform& transform) {
    return Matrix4x4::TRS(transform.Position(), transform.Rotation(), transform.LossyScale());
}

}  // namespace

Renderer::Renderer(EngineCore& engine) : engine_(engine) {}

Renderer& Renderer::Of(EngineCore& engine) {
    if (auto* renderer = engine.FindModule<Renderer>()) return *renderer;
    return engine.AddModule<Renderer>();
}

std::vector<PhaseSlot> Renderer::Phases() const {
    return {{FramePhase::FixedStep, kAfterTheStep}, {FramePhase::Render, 0}};
}

void Renderer::Run(FramePhase phase, EngineCore&) {
    if (!backend_) return;
    if (phase == FramePhase::FixedStep) {
        renderers_.ForEach([](MeshRenderer& r) { r.pose_.Step(r.GetTransform().Root()); });
        if (Camera* camera = Camera::MainOf(engine_))
            cameraPose_.Step(camera->GetTransform().Root());
        return;
    }
    Gather(frame_);
    stats_ = {};
    backend_->Draw(frame_, stats_);
}

float Renderer::StepFraction() const {
    const Clock& clock = engine_.GetClock();
    if (!(clock.fixedDeltaTime > 0)) return 1;
    return static_cast<float>((clock.time - clock.fixedTime) / clock.fixedDeltaTime);
}

void Renderer::Gather(RenderFrame& frame) {
    frame.Clear();
    const ScreenSize screen = Screen::Of(engine_);
    frame.width = screen.width;
    frame.height = screen.height;
    const float alpha = StepFraction();
    GatherView(frame, alpha);
    if (frame.hasCamera) {
        GatherMeshes(frame, alpha);
        GatherLinesAndParticles(frame);
    }
    Gather2D(frame);
}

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
            if (texture && texture->Width() == 0) texture = nullptr;
        }
        Transform& transform = renderer.GetTransform();
        const Matrix4x4 correction = renderer.pose_.Correction(transform.Root(), alpha);
        items_.push_back(Item{mesh, texture, color.a < 1.0f,
                              MeshInstance{correction * WorldMatrix(transform), color}});
    });
    // Opaque first, then by mesh and texture: each run of one mesh and texture is one draw.
    // Stable, so the instances of a batch keep the renderers' order from frame to frame.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return std::tie(a.transparent, a.mesh, a.texture) <
               std::tie(b.transparent, b.mesh, b.texture);
    });
    for (const Item& item : items_) {
        MeshBatch* last = frame.batches.empty() ? nullptr : &frame.batches.back();
        if (!last || last->mesh != item.mesh || last->texture != item.texture ||
            last->transparent != item.transparent) {
            frame.batches.push_back(MeshBatch{item.mesh, item.texture,
                                              static_cast<std::uint32_t>(frame.instances.size()), 0,
                                              item.transparent});
            last = &frame.batches.back();
        }
        frame.instances.push_back(item.instance);
        ++last->instanceCount;
    }
}

void Renderer::GatherLinesAndParticles(RenderFrame& frame) {
    if (const auto* drawing = engine_.FindModule<DebugDrawing>()) {
        for (const DebugLine& line : drawing->Lines()) {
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

void Renderer::Gather2D(RenderFrame& frame) {
    const auto* drawing = engine_.FindModule<Draw2D>();
    if (!drawing) return;
    frame.quads.assign(drawing->Quads().begin(), drawing->Quads().end());
    frame.quadBatches.assign(drawing->Batches().begin(), drawing->Batches().end());
}

}  // namespace engine
