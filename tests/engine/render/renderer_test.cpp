/*
 * Checks what the renderer gathers from a scene by handing it a back end that records frames
 * instead of drawing them. Tests build objects with the fixture's helpers, call Tick to run a
 * frame, then read either the recorded copy or the renderer's own frame. They cover batching,
 * running without a camera or back end, the view, light, lines, particles and 2D layer, and the
 * smoothing of motion between physics steps.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/content/asset_database.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/draw_2d.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Vector3;

// A back end that keeps what it was asked to draw.
class KeptFrames : public engine::RenderBackend {
public:
    // The lists are copied so that tests can read them after Tick returns. Lines drawn in the
    // scene and lines drawn over it are added into one count, and particles and quads are kept as
    // counts too.
    void Draw(const engine::RenderFrame& frame, engine::RenderStats& stats) override {
        ++frames;
        batches = frame.batches;
        instances = frame.instances;
        lines = frame.lines.size() + frame.overlayLines.size();
        particles = frame.particles.size();
        quads = frame.quads.size();
        quadBatches = frame.quadBatches;
        hasCamera = frame.hasCamera;
        stats.drawCalls = static_cast<int>(frame.batches.size());
    }
    int frames = 0;
    std::vector<engine::MeshBatch> batches;
    std::vector<engine::MeshInstance> instances;
    std::size_t lines = 0, particles = 0, quads = 0;
    std::vector<engine::QuadBatch> quadBatches;
    bool hasCamera = false;
};

class RendererTest : public testing_support::EngineTest {
protected:
    KeptFrames kept;
    engine::Renderer& renderer = engine::Renderer::Of(engine);
    // Calls Triangle, which uses the engine of the base class; that is already built when this
    // member is initialised.
    Mesh& cube = Triangle("cube");

    RendererTest() { renderer.SetBackend(&kept); }
    // The recorder is a member here, so it is destroyed before the base class and its engine.
    // Detaching it first keeps the renderer from holding a pointer to a dead object.
    ~RendererTest() override { renderer.SetBackend(nullptr); }

    Mesh& Triangle(const char* name) {
        Mesh& mesh = engine.Assets().Create<Mesh>(name);
        mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
        mesh.SetTriangles({0, 1, 2});
        return mesh;
    }
    Material& Paint(Color color) {
        Material& material = engine.Assets().Create<Material>();
        material.SetColor(Material::kBaseColor, color);
        return material;
    }
    // A null mesh leaves out the MeshFilter altogether, while a null material is passed on as it
    // is and draws white. The object is returned through its renderer; use Owner to reach it.
    MeshRenderer& Drawn(Mesh* mesh, Material* material, Vector3 at = {}) {
        engine::SceneObject& object = Create("drawn");
        object.GetTransform().SetPosition(at);
        if (mesh) object.AddComponent<engine::MeshFilter>().SetSharedMesh(mesh);
        auto& drawn = object.AddComponent<MeshRenderer>();
        drawn.SetSharedMaterial(material);
        return drawn;
    }
    engine::Camera& Camera() { return Create("camera").AddComponent<engine::Camera>(); }
};

TEST_F(RendererTest, RenderersOfOneMeshAndTextureShareADrawWhateverTheirColours) {
    Camera();
    Material& red = Paint(Color::Red());
    Material& blue = Paint(Color::Blue());
    Material& glass = Paint({1, 1, 1, 0.5f});
    Material& textured = Paint(Color::White());
    engine::Texture2D& checker = engine.Assets().Create<engine::Texture2D>("checker");
    checker.Reinitialize(2, 2);
    textured.SetTexture(Material::kBaseMap, &checker);
    Mesh& other = Triangle("other");
    for (int i = 0; i < 3; ++i) Drawn(&cube, &red, {static_cast<float>(i), 0, 0});
    Drawn(&cube, &blue);
    Drawn(&cube, nullptr);  // white
    Drawn(&cube, &glass);
    Drawn(&cube, &textured);
    Drawn(&other, &red);
    Drawn(nullptr, &red);  // no mesh: nothing to draw
    Drawn(&cube, &red).SetEnabled(false);
    Tick();

    // Four batches are expected: plain cubes, the glass cube, the textured cube and the other
    // mesh. Their instances add up to 5 + 1 + 1 + 1 = 8. The object without a mesh and the
    // disabled one add nothing. The assertion stops the test here on a wrong count, before back()
    // could be called on an empty list.
    ASSERT_EQ(kept.batches.size(), 4u);
    std::size_t opaque = 0, total = 0;
    for (const auto& batch : kept.batches) {
        total += batch.instanceCount;
        if (!batch.transparent) ++opaque;
        if (batch.mesh == &cube && !batch.texture && !batch.transparent) {
            EXPECT_EQ(batch.instanceCount, 5u) << "three red, one blue, one white";
            // Instances keep the order in which the objects were created, so offsets 0 to 2 are
            // red, 3 is blue and 4 is the one without a material.
            EXPECT_EQ(kept.instances[batch.firstInstance].color, Color::Red());
            EXPECT_EQ(kept.instances[batch.firstInstance + 3].color, Color::Blue());
            EXPECT_EQ(kept.instances[batch.firstInstance + 4].color, Color::White());
            // Transforming the origin by the model matrix gives the object's position; the third
            // red cube was placed at x = 2.
            EXPECT_EQ(kept.instances[batch.firstInstance + 2].model.MultiplyPoint3x4({}),
                      (Vector3{2, 0, 0}));
        }
    }
    EXPECT_EQ(total, 8u);
    EXPECT_EQ(opaque, 3u);
    EXPECT_TRUE(kept.batches.back().transparent) << "see-through surfaces draw last";
}

TEST_F(RendererTest, WithoutABackEndOrACameraLittleIsGathered) {
    Drawn(&cube, nullptr);
    engine::Draw2D::Of(engine).DrawQuad({0, 0, 10, 10}, Color::Red());
    Tick();
    EXPECT_FALSE(kept.hasCamera);
    EXPECT_TRUE(kept.batches.empty()) << "no camera, no scene: the 2D layer alone";
    EXPECT_EQ(kept.quads, 1u);

    renderer.SetBackend(nullptr);
    Camera();
    Tick();
    // The count is still 1 from the first Tick, although a camera and a cube are now both in the
    // scene.
    EXPECT_EQ(kept.frames, 1) << "headless, nothing is drawn";
    EXPECT_TRUE(renderer.Frame().batches.empty()) << "and nothing gathered";
}

TEST_F(RendererTest, TheViewLightLinesParticlesAnd2DComeFromTheScene) {
    engine::Camera& camera = Camera();
    camera.GetTransform().SetPosition({0, 0, -10});
    camera.backgroundColor = Color::Green();
    auto& sun = Create("sun").AddComponent<engine::Light>();
    sun.GetTransform().SetEulerAngles({90, 0, 0});  // shining straight down
    sun.intensity = 0.5f;
    Drawn(&cube, nullptr);
    auto& sparks = Create("sparks").AddComponent<engine::ParticleSystem>();
    sparks.emission.rateOverTime = 100;
    // Lines and 2D drawing are queued before Tick, which gathers them into that frame.
    engine::Debug::DrawLine({0, 0, 0}, {1, 1, 1});
    engine::Debug::DrawLine({0, 0, 0}, {1, 0, 0}, Color::Red(), 0, false);
    engine::Draw2D::Of(engine).DrawText("Go", {10, 10, 200, 40}, Color::White());
    engine::Draw2D::Of(engine).DrawQuad({0, 0, 10, 10}, Color::Red());
    Tick(0.1f);

    const engine::RenderFrame& frame = renderer.Frame();
    EXPECT_EQ(frame.width, 1280);
    EXPECT_EQ(frame.background, Color::Green());
    // The camera stands at z = -10 and looks along +z, so the world origin lies 10 in front of it
    // in view space.
    EXPECT_EQ(frame.view.MultiplyPoint3x4({0, 0, 0}), (Vector3{0, 0, 10})) << "10 ahead";
    EXPECT_EQ(frame.lightDirection, Vector3::Down());
    // Intensity scales all four channels of the light's white, alpha included.
    EXPECT_EQ(frame.lightColor, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(frame.ambientLight, sun.ambientLight);
    // Each line counts as two entries, its end points, so two lines make 4.
    EXPECT_EQ(kept.lines, 4u) << "two lines, one over everything";
    EXPECT_GT(kept.particles, 0u);
    ASSERT_EQ(kept.quadBatches.size(), 2u) << "the text's glyphs, then the plain quad";
    EXPECT_NE(kept.quadBatches[0].texture, nullptr);
    // One quad for each of the two letters of the text.
    EXPECT_EQ(kept.quadBatches[0].quadCount, 2u);
    EXPECT_EQ(kept.quadBatches[1].texture, nullptr);

    Tick();
    EXPECT_EQ(kept.quads, 0u) << "2D drawing lasts its frame";
    const Vector3 centre = camera.WorldToScreenPoint({0, 0, 0}, 1280, 720);
    // The origin lies on the view axis, so it lands in the middle of 1280 by 720, with its
    // distance from the camera as z.
    EXPECT_EQ(centre, (Vector3{640, 360, 10}));
}

// Moves its object one unit along an axis in every physics step, or every frame.
class Mover : public engine::Component {
public:
    // Picks one of the two callbacks, so a mover never moves in both. Tests change it after
    // AddComponent and before the first Tick.
    bool inSteps = true;
    Vector3 axis = Vector3::Right();
    void OnPhysicsStep() override {
        if (inSteps) GetTransform().Translate(axis);
    }
    void OnUpdate() override {
        if (!inSteps) GetTransform().Translate(axis);
    }
};

TEST_F(RendererTest, WhatMovesInStepsIsDrawnBetweenTheLastTwoStepsAndTheRestWhereItIs) {
    Camera();
    MeshRenderer& body = Drawn(&cube, nullptr);
    body.Owner().AddComponent<Mover>();
    // A limb below the body, raised every frame as an animator would move it.
    Mesh& limbMesh = Triangle("limb");
    engine::SceneObject& limb = scene.CreateObject("limb", &body.GetTransform());
    limb.AddComponent<engine::MeshFilter>().SetSharedMesh(&limbMesh);
    limb.AddComponent<MeshRenderer>();
    auto& lifter = limb.AddComponent<Mover>();
    lifter.inSteps = false;
    lifter.axis = Vector3::Up();
    Mesh& walkerMesh = Triangle("walker");
    Drawn(&walkerMesh, nullptr).Owner().AddComponent<Mover>().inSteps = false;

    // Finds a mesh's first instance and returns where its origin is drawn. The body, limb and
    // walker have a mesh each so that the first instance is the right one. The fallback matches no
    // expected position, so a mesh that was not drawn fails the checks.
    const auto drawn = [&](const Mesh& mesh) {
        for (const auto& batch : kept.batches) {
            if (batch.mesh == &mesh)
                return kept.instances[batch.firstInstance].model.MultiplyPoint3x4({});
        }
        return Vector3{-1, -1, -1};
    };
    // 100 frames a second over steps of 0.02 s: a step every other frame, drawn a step behind.
    const float expected[] = {0, 1, 1, 1, 1.5f, 2, 2.5f, 3};
    for (int frame = 0; frame < 8; ++frame) {
        Tick(0.01f);
        SCOPED_TRACE(frame);
        EXPECT_NEAR(drawn(cube).x, expected[frame], 1e-4f);
        EXPECT_NEAR(drawn(limbMesh).x, expected[frame], 1e-4f) << "carried by the body";
        EXPECT_NEAR(drawn(limbMesh).y, frame + 1.0f, 1e-4f) << "its own motion, at once";
        EXPECT_NEAR(drawn(walkerMesh).x, frame + 1.0f, 1e-4f) << "moved every frame";
    }
    // Four steps have run in 0.08 s, so the body really is at 4 while it was last drawn at 3.
    EXPECT_NEAR(body.GetTransform().Position().x, 4, 1e-6f) << "the scene itself is untouched";

    // A body moved by code between steps is drawn where it was put, not slid there.
    body.GetTransform().SetPosition({50, 0, 0});
    // This ninth frame ends at 0.09 s, between steps, so the mover adds nothing to the 50.
    Tick(0.01f);
    EXPECT_NEAR(drawn(cube).x, 50, 1e-4f);
}

}  // namespace
