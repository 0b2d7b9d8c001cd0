/*
 * Builds a small quad and checks what a mesh derives from its vertices, which geometry it refuses
 * and whether it survives being written to JSON and read back. The quad lies flat with known
 * texture directions, so the expected normals and tangents can be worked out by hand. Vertices
 * come first when it is built, because triangles and texture coordinates are checked against their
 * number.
 */
#include "engine/geometry/mesh.h"

#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/content_io.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/geometry/mesh_filter.h"
#include "support/engine_fixture.h"

namespace {

using engine::Bounds;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using testing_support::EngineTest;

class MeshTest : public EngineTest {
protected:
    // A 2 × 4 quad in the x-z plane, its front face up, u along x and v along z.
    Mesh& Quad() {
        Mesh& mesh = engine.Assets().Create<Mesh>("quad");
        mesh.SetVertices({{0, 1, 0}, {0, 1, 4}, {2, 1, 4}, {2, 1, 0}});
        mesh.SetTriangles({0, 1, 2, 0, 2, 3});
        mesh.SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        return mesh;
    }
};

TEST_F(MeshTest, RecalculatesBoundsNormalsAndTangents) {
    Mesh& mesh = Quad();
    mesh.RecalculateBounds();
    // The arguments are centre and size: x runs from 0 to 2, z from 0 to 4, and y stays at 1, so
    // the box has no height.
    EXPECT_EQ(mesh.GetBounds(), Bounds({1, 1, 2}, {2, 0, 4}));
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.Normals().size(), 4u);
    for (Vector3 n : mesh.Normals()) EXPECT_EQ(n, Vector3::Up());
    mesh.RecalculateTangents();
    ASSERT_EQ(mesh.Tangents().size(), 4u);
    // Along u, and v runs along Cross(normal, tangent) × w = (0, 0, -1) × -1.
    for (Vector4 t : mesh.Tangents()) EXPECT_EQ(t, Vector4(1, 0, 0, -1));
}

TEST_F(MeshTest, MirroredTextureFlipsTheHandedness) {
    Mesh& mesh = Quad();
    // Here u falls as x grows, so the tangent points to -x. Cross(normal, tangent) is then (0, 0,
    // 1), already along v, and w must be 1.
    mesh.SetUV({{1, 0}, {1, 1}, {0, 1}, {0, 0}});
    mesh.RecalculateNormals();
    mesh.RecalculateTangents();
    for (Vector4 t : mesh.Tangents()) EXPECT_EQ(t, Vector4(-1, 0, 0, 1));
}

TEST_F(MeshTest, RefusesGeometryThatDoesNotFit) {
    engine::CapturedLog log;
    Mesh& mesh = Quad();
    const std::uint32_t version = mesh.Version();
    // Four refusals follow: an index past the last vertex, a count that makes no whole triangle,
    // too few vertices for the existing triangles, and a list of normals that does not match the
    // vertices.
    EXPECT_FALSE(mesh.SetTriangles({0, 1, 4}));
    EXPECT_FALSE(mesh.SetTriangles({0, 1}));
    EXPECT_FALSE(mesh.SetVertices({{0, 0, 0}}));
    EXPECT_FALSE(mesh.SetNormals({Vector3::Up()}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 4);
    // A refused call must not raise the version, or users of the mesh would see a change where
    // there was none.
    EXPECT_EQ(mesh.Version(), version);
    EXPECT_EQ(mesh.Triangles().size(), 6u);
    mesh.RecalculateTangents();
    EXPECT_EQ(mesh.Tangents().size(), 4u) << "from face normals when there are none";

    // The triangles must go first: they use index 3, so a list of three vertices would be refused
    // while they remain.
    mesh.SetTriangles({});
    EXPECT_TRUE(mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
    EXPECT_TRUE(mesh.UV().empty()) << "a new vertex count drops lists that no longer fit";
    EXPECT_TRUE(mesh.Tangents().empty());
    EXPECT_GT(mesh.Version(), version);
}

TEST_F(MeshTest, TravelsThroughContentWithItsUsers) {
    Mesh& mesh = Quad();
    mesh.RecalculateNormals();
    mesh.RecalculateTangents();
    mesh.RecalculateBounds();
    // The reader and writer work from the registered fields of the type, so a field missing from
    // the registry would be lost on the way.
    const engine::TypeInfo& type = *engine::TypeRegistry::Instance().Find<Mesh>();
    engine::ContentWriter writer(engine);
    engine::Json json;
    writer.WriteFields(type, mesh, json);
    for (const char* field : {"vertices", "triangles", "uv", "normals", "tangents", "bounds"}) {
        EXPECT_TRUE(json.contains(field)) << field;
    }
    Mesh& copy = engine.Assets().Create<Mesh>("copy");
    engine::ContentReader reader(engine, "copy.json");
    reader.ReadFields(type, copy, json);
    EXPECT_EQ(copy.Vertices(), mesh.Vertices());
    EXPECT_EQ(copy.Triangles(), mesh.Triangles());
    EXPECT_EQ(copy.UV(), mesh.UV());
    EXPECT_EQ(copy.Tangents(), mesh.Tangents());
    EXPECT_EQ(copy.GetBounds(), mesh.GetBounds());

    // A filter names its mesh by its field.
    auto& filter = Create("track").AddComponent<engine::MeshFilter>();
    filter.SetSharedMesh(mesh);
    EXPECT_EQ(filter.SharedMesh().Get(), &mesh);
    const engine::TypeInfo* filterType = engine::TypeRegistry::Instance().Find("MeshFilter");
    ASSERT_NE(filterType, nullptr);
    EXPECT_NE(filterType->FindField("sharedMesh"), nullptr);
}

}  // namespace
