/*
 * Lays splines through a few anchor points, has the maker sweep a four-vertex cross-section along
 * them, and compares the resulting arrays with values worked out by hand. Most tests go the same
 * way: Track assembles the object, the test adjusts its settings, Make builds the mesh, and MeshOf
 * reads it back from the mesh filter. Settings therefore have to be changed before Make is called.
 * The last test turns to MeshModifier, which bends an existing mesh to a path instead of making a
 * new one.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/geometry/mesh.h"
#include "game/track_fixture.h"

namespace {

using engine::Vector3;

class PathMeshMakerTest : public testing_support::TrackTest {
protected:
    // A track object with its path, mesh maker, mesh filter and mesh collider.
    PathMeshMaker& Track(const std::vector<Vector3>& anchors, bool closed = false) {
        // The maker goes on after the path, filter and collider it works with. Make is left to the
        // caller, so that a test can still change the settings first.
        engine::SceneObject& object = Create("track");
        object.AddComponent<engine::PathCreator>().SetBezierPath(
            engine::BezierPath::ThroughAnchors(anchors, closed));
        object.AddComponent<engine::MeshFilter>();
        object.AddComponent<engine::MeshCollider>();
        return object.AddComponent<PathMeshMaker>();
    }
    static const engine::Mesh& MeshOf(const PathMeshMaker& maker) {
        // Both the filter and its mesh are dereferenced unchecked, so this may be called only
        // after a Make that succeeded.
        return *maker.GetComponent<engine::MeshFilter>()->SharedMesh();
    }
};

TEST_F(PathMeshMakerTest, StraightPathWithTheDefaults) {
    PathMeshMaker& maker = Track({{0, 0, 0}, {0, 0, 10}});
    maker.Make();
    const engine::Mesh& mesh = MeshOf(maker);
    // Ten units in 99 or 100 gaps put the cross-sections about 0.1 apart; rounding at the far end
    // decides whether there is one more.
    const int n = mesh.VertexCount() / 4;
    EXPECT_TRUE(n == 100 || n == 101) << n << " cross-sections";
    EXPECT_EQ(mesh.VertexCount(), 4 * n);
    // An open path has n - 1 gaps between cross-sections. Each gap has three strips (left wall,
    // top, right wall) of two triangles, which is 6 * 3 = 18 indices; n = 100 gives 1782.
    EXPECT_EQ(mesh.Triangles().size(), static_cast<std::size_t>(18 * (n - 1)));
    EXPECT_EQ(mesh.Normals().size(), mesh.Vertices().size());
    EXPECT_EQ(mesh.UV().size(), mesh.Vertices().size());

    const auto& v = mesh.Vertices();
    EXPECT_EQ(v[0], (Vector3{-10, -5, 0}))
        << "left wall bottom, one whole width out at lowestPoint";
    EXPECT_EQ(v[1], (Vector3{-5, 0, 0}));
    EXPECT_EQ(v[2], (Vector3{5, 0, 0}));
    EXPECT_EQ(v[3], (Vector3{10, -5, 0}));
    EXPECT_FLOAT_EQ(mesh.UV()[0].y, 0);
    EXPECT_NEAR(mesh.UV()[static_cast<std::size_t>(4 * n - 1)].y, 2, 1e-4)
        << "10 units at 5 per repeat";
    EXPECT_EQ(mesh.Normals()[0], Vector3::Left());
    EXPECT_EQ(mesh.Normals()[1], Vector3::Up());
    EXPECT_EQ(mesh.Normals()[3], Vector3::Right());
    EXPECT_EQ(maker.GetComponent<engine::MeshCollider>()->SharedMesh().Get(), &mesh)
        << "one mesh for both";

    // The first segment's six triangles, in order.
    const std::vector<int> first(mesh.Triangles().begin(), mesh.Triangles().begin() + 18);
    // Cross-section i owns vertices 4i to 4i + 3, so the next one is always 4 further on. In (1,
    // 5, 2) the sides run forward along z and across along +x, and their cross product points up,
    // which makes the top face upwards.
    EXPECT_EQ(first, (std::vector<int>{0, 4, 1, 4, 5, 1, 1, 5, 2, 5, 6, 2, 2, 6, 3, 6, 7, 3}));
}

TEST_F(PathMeshMakerTest, SloppinessShapesTheWallsAndHeightIsWorldRelative) {
    PathMeshMaker& maker = Track({{0, 0, 0}, {0, 0, 10}});
    maker.sloppiness = 0.5f;
    maker.GetTransform().SetPosition({0, 2, 0});
    // The path is told of the move before Make, so that the mesh is built from where the object
    // now stands.
    maker.GetComponent<engine::PathCreator>()->NotifyPathModified();
    maker.Make();
    const auto& v = MeshOf(maker).Vertices();
    // Vertices are local to the object: world height -5 seen from an object at height 2 is -5 - 2
    // = -7, while the top edge stays at 0.
    EXPECT_EQ(v[0], (Vector3{-5, -7, 0})) << "vertical wall down to world height -5";
    EXPECT_EQ(v[1], (Vector3{-5, 0, 0}));
}

TEST_F(PathMeshMakerTest, ClosedLoopJoinsItsLastCrossSectionToTheFirst) {
    std::vector<Vector3> anchors;
    for (int i = 0; i < 8; ++i) {
        // Eight anchors 45 degrees apart on a circle of radius 20, with the first not repeated at
        // the end: the closed flag joins them.
        const float a = 2 * 3.14159265f * static_cast<float>(i) / 8;
        anchors.push_back({20 * std::sin(a), 0, 20 * std::cos(a)});
    }
    PathMeshMaker& maker = Track(anchors, true);
    maker.levelOfDetail = 1;
    maker.Make();
    const engine::Mesh& mesh = MeshOf(maker);
    const int n = mesh.VertexCount() / 4;
    // A closed path has as many gaps as cross-sections, hence n here and not n - 1.
    ASSERT_EQ(mesh.Triangles().size(), static_cast<std::size_t>(18 * n));
    const std::vector<int> last(mesh.Triangles().end() - 18, mesh.Triangles().end());
    const int a = 4 * (n - 1);
    // The same pattern as an ordinary segment, with vertices 0 to 3 standing in for the next
    // cross-section, so no index reaches past the vertex array.
    EXPECT_EQ(last, (std::vector<int>{a, 0, a + 1, 0, 1, a + 1, a + 1, 1, a + 2, 1, 2, a + 2, a + 2,
                                      2, a + 3, 2, 3, a + 3}));
    const float length = maker.GetComponent<engine::PathCreator>()->Path().Length();
    EXPECT_NEAR(mesh.UV()[static_cast<std::size_t>(a)].y, length / 5, 1e-3)
        << "v runs up to L / repeat";
    EXPECT_FLOAT_EQ(mesh.UV()[0].y, 0) << "and starts again at 0 across the closing segment";
}

TEST_F(PathMeshMakerTest, MissingPartsOrTooShortAPathMakeNoMesh) {
    engine::CapturedLog log;
    // A path is present but no filter or collider, so Make has to stop before it touches either.
    engine::SceneObject& bare = Create("bare");
    bare.AddComponent<engine::PathCreator>();
    bare.AddComponent<PathMeshMaker>().Make();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "needs a mesh filter, a mesh collider and a spline path"));

    PathMeshMaker& tiny = Track({{0, 0, 0}, {0, 0, 0.05f}});
    tiny.Make();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "too short"));
    // The filter is asked directly because MeshOf would dereference the missing mesh.
    EXPECT_FALSE(tiny.GetComponent<engine::MeshFilter>()->SharedMesh());
}

TEST_F(PathMeshMakerTest, RaysLandOnTheGeneratedSurface) {
    PathMeshMaker& maker = Track({{0, 0, 0}, {0, 0, 50}});
    maker.Make();
    engine::RaycastHit hit;
    // The ray is cast right after Make with no physics step between, so the collider must answer
    // with the new mesh at once. It starts 5 above the top, at x = 2, inside the half width of 5.
    ASSERT_TRUE(engine::Physics::Raycast({2, 5, 25}, Vector3::Down(), hit, 20));
    EXPECT_NEAR(hit.distance, 5, 1e-3);
    EXPECT_EQ(hit.normal, Vector3::Up());
}

TEST_F(PathMeshMakerTest, MeshModifierFlattensGroundWithinTheRadius) {
    auto& ground = engine.Assets().Create<engine::Mesh>("ground");
    // Two vertices lie just inside a distance of 5 from the path and one just outside, with
    // heights both above and below the path's 1.
    ground.SetVertices({{4.9f, 3, 5}, {5.1f, 3, 5}, {-4.9f, -2, 8}});
    ground.SetTriangles({0, 1, 2});
    engine::SceneObject& groundObject = Create("ground");
    groundObject.AddComponent<engine::MeshFilter>().SetSharedMesh(ground);

    engine::SceneObject& tool = Create("tool");
    tool.AddComponent<engine::PathCreator>().SetBezierPath(
        engine::BezierPath::ThroughAnchors(std::vector<Vector3>{{0, 1, 0}, {0, 1, 10}}));
    auto& modifier = tool.AddComponent<MeshModifier>();
    modifier.meshFilter = groundObject.GetComponent<engine::MeshFilter>();
    modifier.ModifyMesh();
    // The vertex takes the path's height and keeps its x and z. The change shows in the asset
    // itself, as the filter shares that mesh and does not copy it.
    EXPECT_EQ(ground.Vertices()[0], (Vector3{4.9f, 1, 5}));
    EXPECT_EQ(ground.Vertices()[1], (Vector3{5.1f, 3, 5})) << "5.1 from the path keeps its height";
    EXPECT_EQ(ground.Vertices()[2], (Vector3{-4.9f, 1, 8}));
}

}  // namespace
