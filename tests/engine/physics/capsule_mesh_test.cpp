/*
 * Drops and slides capsules over a triangle mesh floor to check that the seams between its
 * triangles neither roll nor bounce them. The fixture builds the floor before each test, and the
 * tests add bodies, step the simulation and compare heights and speeds with what a flat plane
 * would give.
 */
#include <cmath>

#include "engine/content/asset_database.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/mesh_collider.h"
#include "support/physics_fixture.h"

namespace {

using engine::Vector3;

// A flat floor made the way track meshes are: a long strip of thin quads across its width.
class CapsuleOnMeshTest : public testing_support::PhysicsTest {
protected:
    void SetUp() override {
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        // 200 rows of two vertices, 0.25 apart, run from z = -10 to 39.75. Row i holds vertices 2i
        // and 2i + 1, and each row after the first closes a quad with the one before it, giving
        // 199 quads. The index order makes both triangles of a quad face up.
        const int sections = 200;
        for (int i = 0; i < sections; ++i) {
            const float z = static_cast<float>(i) * 0.25f - 10;
            vertices.push_back({-10, 0, z});
            vertices.push_back({10, 0, z});
            if (i == 0) continue;
            const int a = 2 * (i - 1), b = 2 * i;
            triangles.insert(triangles.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
        auto& mesh = engine.Assets().Create<engine::Mesh>("strip");
        mesh.SetVertices(vertices);
        mesh.SetTriangles(triangles);
        engine::SceneObject& floor = Create("floor");
        floor.GetTransform().SetRotation(
            engine::Quaternion::Euler(0, 45, 0));  // thin triangles on a slant
        floor.AddComponent<engine::MeshCollider>().SetSharedMesh(mesh);
    }

    engine::Rigidbody& Capsule(Vector3 position, engine::Quaternion rotation) {
        engine::SceneObject& object = Create("capsule");
        object.GetTransform().SetPositionAndRotation(position, rotation);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.5f);
        capsule.SetHeight(2);
        return object.AddComponent<engine::Rigidbody>();
    }
};

TEST_F(CapsuleOnMeshTest, UprightAndLyingCapsulesComeToRestOnTheSurface) {
    engine::Rigidbody& upright = Capsule({0, 2, 0}, engine::Quaternion::Identity());
    // Without this the upright capsule could tip over, and its resting height would no longer be
    // 1.
    upright.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    engine::Rigidbody& lying = Capsule({3, 2, 3}, engine::Quaternion::Euler(0, 0, 90));
    Simulate(2.0f);
    // Awake still: the contacts at the seams under a lying capsule must not set it rolling.
    EXPECT_LT(lying.AngularVelocity().Magnitude(), 0.01f);
    Simulate(1.0f);
    // The height of 2 puts an upright centre at 1, while a capsule on its side rests on its radius
    // of 0.5.
    EXPECT_NEAR(upright.Position().y, 1.0f, 0.02f);
    EXPECT_NEAR(lying.Position().y, 0.5f, 0.02f);
    EXPECT_LT(upright.Velocity().Magnitude(), 0.05f);
    EXPECT_LT(lying.Velocity().Magnitude(), 0.05f);
}

TEST_F(CapsuleOnMeshTest, SlidesAcrossTheSeamsWithoutBouncing) {
    // Starts at its resting height, and the half second below lets the contact settle before
    // vertical speed is recorded.
    engine::Rigidbody& body = Capsule({0, 1.0f, -5}, engine::Quaternion::Identity());
    body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    Simulate(0.5f);
    float worstBounce = 0;
    for (int i = 0; i < 100; ++i) {
        // The push is diagonal to match the floor's 45 degree turn.
        body.AddForce({4, 0, 4}, engine::ForceMode::Acceleration);
        Steps(1);
        // On a flat floor vertical speed stays near 0, so a knock from a seam shows up here even
        // if the height soon recovers.
        worstBounce = std::max(worstBounce, std::abs(body.Velocity().y));
    }
    EXPECT_GT(body.Velocity().Magnitude(), 3.0f) << "it slid";
    EXPECT_LT(worstBounce, 0.05f);
    EXPECT_NEAR(body.Position().y, 1.0f, 0.02f);
}

}  // namespace
