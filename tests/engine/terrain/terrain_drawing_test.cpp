/*
 * Checks what components contribute to a rendered frame by putting a recording back end in place
 * of a real one. A test builds its objects, calls Tick, and reads the batches, instances and lines
 * of the last frame. Terrain and filled shapes arrive as meshes, outlines and editor drawing as
 * line vertices. After a change another Tick is needed before the recording shows it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/asset_database.h"
#include "engine/geometry/mesh.h"
#include "engine/render/camera.h"
#include "engine/render/editor_drawing.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_renderer.h"
#include "engine/terrain/terrain.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vector3;

// What the renderer hands its back end each frame.
class Frames : public engine::RenderBackend {
public:
    // The frame is copied so that it can be read after Tick returns. Mesh pointers inside it still
    // refer to meshes owned elsewhere.
    void Draw(const engine::RenderFrame& frame, engine::RenderStats&) override { last = frame; }
    engine::RenderFrame last;
};

class DrawingTest : public testing_support::EngineTest {
protected:
    Frames frames;
    void SetUp() override {
        Create("Camera").AddComponent<engine::Camera>();
        engine::Renderer::Of(engine).SetBackend(&frames);
    }
    // The recorder is a member of this fixture and is destroyed before the engine in the base
    // class, so the renderer must let go of it first.
    void TearDown() override { engine::Renderer::Of(engine).SetBackend(nullptr); }
};

TEST_F(DrawingTest, ATerrainIsDrawnFromItsHeightsAndMadeAgainWhenTheyChange) {
    // Five samples a side over 8 units put the vertices 2 apart; heights are fractions of 4.
    auto& data = engine.Assets().Create<engine::TerrainData>("Ground", 5, Vector3{8, 4, 8});
    auto& material = engine.Assets().Create<engine::Material>("Grass");
    material.SetColor(engine::Material::kBaseColor, engine::Color::Green());
    engine::SceneObject& ground = Create("Ground");
    ground.GetTransform().SetPosition({-4, 0, -4});
    auto& terrain = ground.AddComponent<engine::Terrain>();
    terrain.terrainData = &data;
    terrain.materialTemplate = &material;
    Tick();
    ASSERT_EQ(frames.last.batches.size(), 1u);
    const engine::Mesh* mesh = frames.last.batches[0].mesh;
    ASSERT_EQ(mesh, terrain.SurfaceMesh());
    EXPECT_EQ(mesh->VertexCount(), 25u);
    // Four by four cells, each of two triangles with three indices.
    EXPECT_EQ(mesh->Triangles().size(), 4u * 4u * 6u);
    EXPECT_EQ(frames.last.instances[0].color, engine::Color::Green());
    std::vector<float> heights(25, 0.0f);
    heights[2 * 5 + 3] = 0.5f;  // column 3, row 2
    data.SetHeights(heights);
    Tick();
    // Column 3 is x = 6, row 2 is z = 4, and half of the height 4 is y = 2. The vertices are in
    // the terrain's own space, so the object's offset of -4 doesn't appear. The mesh is fetched
    // from the new frame, as the earlier pointer may be out of date.
    EXPECT_EQ(frames.last.batches[0].mesh->Vertices()[2 * 5 + 3], (Vector3{6, 2, 4}));
}

TEST_F(DrawingTest, ShapesAreFilledUnitShapesInTheirColourOrOutlines) {
    auto& disc = Create("Disc").AddComponent<engine::DiscShape>();
    disc.radius = 2;
    disc.color = engine::Color::Red();
    auto& frame = Create("Frame").AddComponent<engine::RectangleShape>();
    frame.filled = false;
    Tick();
    ASSERT_EQ(frames.last.instances.size(), 1u);
    EXPECT_EQ(frames.last.instances[0].color, engine::Color::Red());
    // The disc's mesh has radius 1, and its size comes from the model matrix: the rim point (1, 0,
    // 0) lands at 2.
    EXPECT_EQ(frames.last.instances[0].model.MultiplyPoint3x4({1, 0, 0}), (Vector3{2, 0, 0}));
    // Lines are stored as pairs of end points, so four sides take eight vertices.
    EXPECT_EQ(frames.last.lines.size(), 8u);  // four sides
    disc.SetEnabled(false);
    Tick();
    EXPECT_TRUE(frames.last.instances.empty());
}

// Draws a sphere for the editor.
class Marker : public engine::Component, public engine::EditorDrawHandler {
public:
    void OnDrawGizmos() override {
        engine::Gizmos::DrawWireSphere({0, 0, 5}, 1, engine::Color::Red());
    }
};

TEST_F(DrawingTest, TheEditorsDrawingIsDrawnAsLinesOnlyWhereItIsCollected) {
    Create("Marker").AddComponent<Marker>();
    Tick();
    EXPECT_TRUE(frames.last.lines.empty()) << "a game collects no editor drawing";
    // The result isn't needed: asking for the engine's EditorDrawing is what starts the
    // collecting. It has to come after the first Tick, which shows the state without it.
    engine::EditorDrawing::Of(engine);
    Tick();
    // Without this check an empty list would let the loop below pass having tested nothing.
    ASSERT_FALSE(frames.last.lines.empty());
    for (const engine::LineVertex& v : frames.last.lines)
        EXPECT_NEAR((v.position - (Vector3{0, 0, 5})).Magnitude(), 1, 1e-4f);
}

}  // namespace
