/*
 * Checks the 3D scene queries, rays and sphere overlaps, against small scenes whose answers can be
 * worked out by hand. Tests place colliders, query at once or after a step, and compare collider,
 * distance and order; several change the scene between queries, as a query has to see it as it is
 * now and not as the last step left it. One test counts allocations, one lets a ball settle on a
 * mesh, and the last checks that the project's collision matrix reaches the physics world
 * whichever of the two comes first.
 */
#include "engine/content/asset_database.h"
#include "engine/content/project.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/mesh_collider.h"
#include "support/alloc_counter.h"
#include "support/physics_fixture.h"

namespace {

using engine::Collider;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector3;
using testing_support::PhysicsTest;

constexpr int kGround = 8;
constexpr int kWall = 9;

class QueriesTest : public PhysicsTest {};

// A ray down the y axis from y = 10 over a floor on kGround (top at y = 0) and a wall slab on
// kWall (top at y = 5).
class RaycastTest : public QueriesTest {
protected:
    void SetUp() override {
        StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10}, kGround);
        StaticBox("slab", {0, 4.5f, 0}, {2, 1, 2}, kWall);
        // A trigger above the slab, from y = 6 to y = 8: the ray meets it first, at distance 2,
        // but only when it asks for triggers.
        auto& zone = StaticBox("zone", {0, 7, 0}, {2, 2, 2}, kGround);
        zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    }
};

// One ray and its answer; distance is not looked at when expected is null.
struct RayCase {
    const char* name;
    int mask;
    float maxDistance;
    QueryTriggerInteraction triggers;
    const char* expected;  // nullptr: no hit
    float distance;
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump its bytes.
void PrintTo(const RayCase& c, std::ostream* out) {
    *out << c.name;
}

// RaycastTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RaycastCases : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastCases, HitsTheClosestWantedCollider) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    // The direction has length 2, yet distances count in world units: the slab is at 10 - 5 = 5,
    // not 2.5.
    const bool found =
        Physics::Raycast({0, 10, 0}, {0, -2, 0}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) return;
    EXPECT_EQ(hit.collider->Name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
    EXPECT_EQ(hit.point, (Vector3{0, 10 - c.distance, 0}));
    EXPECT_EQ(hit.normal, Vector3::Up());
    EXPECT_EQ(hit.GetTransform(), &hit.collider->GetTransform());
}

constexpr int kBoth = (1 << kGround) | (1 << kWall);
// The cases set 4.99 against 5 because the slab's top is exactly 5 away and the end of a ray
// counts as part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastCases,
    ::testing::Values(
        RayCase{"closest of two", kBoth, 100, QueryTriggerInteraction::Ignore, "slab", 5},
        RayCase{"excluded layer passed through", 1 << kGround, 100, QueryTriggerInteraction::Ignore,
                "floor", 10},
        RayCase{"no wanted layer", 1 << 3, 100, QueryTriggerInteraction::Ignore, nullptr, 0},
        RayCase{"short of the hit", kBoth, 4.99f, QueryTriggerInteraction::Ignore, nullptr, 0},
        RayCase{"exactly reaching it", kBoth, 5, QueryTriggerInteraction::Ignore, "slab", 5},
        RayCase{"endless", kBoth, engine::Mathf::Infinity, QueryTriggerInteraction::Ignore, "slab",
                5},
        RayCase{"triggers hit when asked", kBoth, 100, QueryTriggerInteraction::Collide, "zone",
                2}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores: closest of two becomes
        // closest_of_two. The cast is needed because isalnum is undefined for most negative
        // values.
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(RaycastTest, StartsInsideAColliderWithoutHittingIt) {
    RaycastHit hit;
    // Starts at the slab's centre, inside it; the ray leaves through the bottom and goes on to the
    // floor.
    ASSERT_TRUE(Physics::Raycast({0, 4.5f, 0}, Vector3::Down(), hit));
    EXPECT_EQ(hit.collider->Name(), "floor");
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::Zero(), hit)) << "no direction, no ray";
}

TEST_F(QueriesTest, SeesCollidersMovedSinceTheLastStep) {
    auto& box = StaticBox("box", {0, 0, 0}, {1, 1, 1});
    Steps(1);
    // No step follows, so the query itself has to take in the move; the old place must be empty
    // and the new one hit.
    box.GetTransform().SetPosition({0, 0, 20});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::Down(), hit));
    ASSERT_TRUE(Physics::Raycast({0, 5, 20}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);

    engine::Rigidbody& ball = Ball("ball", {0, 0, 0});
    ball.SetUseGravity(false);
    Steps(1);
    ball.GetTransform().SetPosition({30, 0, 0});
    ASSERT_TRUE(Physics::Raycast({30, 5, 0}, Vector3::Down(), hit));
    EXPECT_EQ(hit.rigidbody.Get(), &ball);
    EXPECT_EQ(hit.GetTransform(), &ball.GetTransform());
}

TEST_F(QueriesTest, SeeLayerChangesAndRemovalsAtOnce) {
    auto& box = StaticBox("box", {0, 0, 0}, {1, 1, 1}, kGround);
    engine::Rigidbody& ball = Ball("ball", {5, 0, 0});
    ball.SetUseGravity(false);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::Down(), hit, 10, 1 << kGround));

    // With no movement there is no changed pose to prompt an update, so the new layer has to reach
    // the queries by itself.
    box.SetLayer(kWall);  // nothing moves
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::Down(), hit, 10, 1 << kGround));
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::Down(), hit, 10, 1 << kWall));
    ball.Owner().SetLayer(kWall);
    EXPECT_EQ(Physics::OverlapSphere({5, 0, 0}, 0.1f, 1 << kWall).size(), 1u);

    box.GetComponent<engine::BoxCollider>()->SetEnabled(false);
    ball.Owner().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::Down(), hit, 10, 1 << kWall));
    EXPECT_TRUE(Physics::OverlapSphere({5, 0, 0}, 0.1f, 1 << kWall).empty());
}

TEST_F(QueriesTest, RaysHitEachShapeOnItsSurface) {
    auto& capsule = Create("capsule");
    capsule.GetTransform().SetPosition({10, 0, 0});
    capsule.GetTransform().SetRotation(engine::Quaternion::Euler(0, 0, 90));  // lying along x
    auto& shape = capsule.AddComponent<engine::CapsuleCollider>();
    shape.SetRadius(0.5f);
    // Height counts the round ends: 3 / 2 = 1.5 from the centre, so the near end is at 10 - 1.5 =
    // 8.5.
    shape.SetHeight(3);
    auto& ball = Create("ball");
    ball.GetTransform().SetPosition({-10, 0, 0});
    ball.GetTransform().SetLocalScale({2, 2, 2});
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.5f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f) << "the side of the lying capsule";
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Right(), hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-5f) << "the end cap, 1.5 from its centre";
    EXPECT_EQ(hit.normal, Vector3::Left());
    ASSERT_TRUE(Physics::Raycast({-10, 5, 0}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f) << "the ball scaled to radius 1";
}

TEST_F(QueriesTest, OverlapSphereListsCollidersInCreationOrder) {
    // b is made before a, though it lies further along x, so that creation order can be told from
    // order by position or name.
    auto& b = StaticBox("b", {1, 0, 0}, {1, 1, 1}, kWall);
    auto& a = StaticBox("a", {-1, 0, 0}, {1, 1, 1}, kGround);
    StaticBox("far", {10, 0, 0}, {1, 1, 1}, kGround);
    auto& zone = StaticBox("zone", {0, 1, 0}, {1, 1, 1}, kGround);
    zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto* colliderB = b.GetComponent<Collider>();
    auto* colliderA = a.GetComponent<Collider>();

    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f),
              (std::vector<Collider*>{colliderB, colliderA}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, 1 << kGround),
              (std::vector<Collider*>{colliderA}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, engine::kAllLayers,
                                     QueryTriggerInteraction::Collide)
                  .size(),
              3u);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.49f).empty()) << "both boxes 0.5 away";
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.5f).size(), 2u) << "touching counts";
}

TEST_F(QueriesTest, OverlapSphereTestsTheShapeNotItsBox) {
    auto& ball = Create("ball");
    ball.AddComponent<engine::SphereCollider>().SetRadius(1);
    // (0.8, 0.8, 0.8) lies in the ball's bounding box but 0.39 outside the ball.
    EXPECT_TRUE(Physics::OverlapSphere({0.8f, 0.8f, 0.8f}, 0.3f).empty());
    EXPECT_EQ(Physics::OverlapSphere({0.8f, 0.8f, 0.8f}, 0.45f).size(), 1u);
}

TEST_F(QueriesTest, ThePartsOfABodyAnswerForThemselves) {
    auto& root = Create("body");
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    auto& left = scene.CreateObject("left", &root.GetTransform());
    left.GetTransform().SetLocalPosition({-2, 0, 0});
    left.AddComponent<engine::SphereCollider>();
    auto& right = scene.CreateObject("right", &root.GetTransform());
    right.SetLayer(kWall);
    right.GetTransform().SetLocalPosition({2, 0, 0});
    right.AddComponent<engine::SphereCollider>();
    Steps(1);

    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.1f),
              (std::vector<Collider*>{right.GetComponent<Collider>()}));
    RaycastHit hit;
    // The left sphere is nearer, at 7.5, but its layer is not in the mask; each child keeps its
    // own layer although both belong to one body.
    ASSERT_TRUE(Physics::Raycast({-10, 0, 0}, Vector3::Right(), hit, 100, 1 << kWall));
    EXPECT_EQ(hit.collider.Get(), right.GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody.Get(), &body);
    EXPECT_NEAR(hit.distance, 11.5f, 1e-5f);
}

TEST_F(QueriesTest, SteadyQueriesAllocateNothing) {
    for (int i = 0; i < 20; ++i) StaticBox("box", {i * 1.5f, 0, 0}, {1, 1, 1});
    std::vector<Collider*> found;
    RaycastHit hit;
    auto query = [&] {
        Physics::OverlapSphere({5, 0, 0}, 3.0f, found);
        Physics::Raycast({5, 10, 0}, Vector3::Down(), hit);
    };
    query();  // the buffers grow once
    const long long before = AllocationCount();
    const std::int64_t nativeBefore = engine::PhysicsWorld::NativeAllocationCount();
    for (int i = 0; i < 100; ++i) query();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(engine::PhysicsWorld::NativeAllocationCount() - nativeBefore, 0);
    // After 101 calls still five, so the list is replaced and not added to. They are the boxes at
    // 1.5 to 7.5; the first ends at x = 2, just touching the sphere.
    EXPECT_EQ(found.size(), 5u);
}

// A flat quad of side 2 at height 1, its front face up.
engine::Mesh& Quad(engine::Engine& engine, float height) {
    auto& mesh = engine.Assets().Create<engine::Mesh>("quad");
    mesh.SetVertices({{-1, height, -1}, {-1, height, 1}, {1, height, 1}, {1, height, -1}});
    // Both triangles turn the same way, so both fronts look up. Corners 0 and 2 are shared, and
    // the seam between them runs along x = z.
    mesh.SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

TEST_F(QueriesTest, MeshColliderRaysHitTheFrontFaces) {
    engine::Mesh& mesh = Quad(engine, 1);
    auto& track = Create("track");
    track.GetTransform().SetPosition({0, 2, 0});
    auto& collider = track.AddComponent<engine::MeshCollider>();
    collider.SetSharedMesh(mesh);

    RaycastHit hit;
    // This ray comes down exactly on the seam of the two triangles and must not slip through. The
    // quad is at 2 + 1 = 3, hence 7.
    ASSERT_TRUE(Physics::Raycast({0.5f, 10, 0.5f}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.distance, 7, 1e-5f);
    EXPECT_EQ(hit.normal, Vector3::Up());
    EXPECT_EQ(hit.collider.Get(), &collider);
    EXPECT_FALSE(Physics::Raycast({0.5f, -10, 0.5f}, Vector3::Up(), hit)) << "back face";
    EXPECT_FALSE(Physics::Raycast({3, 10, 0}, Vector3::Down(), hit)) << "beside it";
    // The sphere's lowest point is at 2.95, below the quad at 3; in the next check it is at 3.05.
    EXPECT_EQ(Physics::OverlapSphere({0, 3.2f, 0}, 0.25f).size(), 1u);
    EXPECT_TRUE(Physics::OverlapSphere({0, 3.3f, 0}, 0.25f).empty());

    // Moving the vertices rebuilds the collider before the next query.
    std::vector<Vector3> raised = mesh.Vertices();
    for (Vector3& v : raised) v.y += 2;
    mesh.SetVertices(raised);
    ASSERT_TRUE(Physics::Raycast({0.5f, 10, 0.5f}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.distance, 5, 1e-5f);
}

TEST_F(QueriesTest, BallsRestOnAMeshFloor) {
    auto& floor = Create("floor");
    // Stretches the quad from a side of 2 to 20 and leaves its height alone.
    floor.GetTransform().SetLocalScale({10, 1, 10});
    floor.AddComponent<engine::MeshCollider>().SetSharedMesh(Quad(engine, 0));
    engine::Rigidbody& ball = Ball("ball", {0, 2, 0});
    Steps(150);
    EXPECT_NEAR(ball.Position().y, 0.5f, 0.02f);
}

}  // namespace

namespace {

TEST(PhysicsProject, TheProjectsCollisionMatrixReachesTheWorld) {
    engine::Engine engine;
    engine::ProjectSettings project;
    // Row 3 has a bit for each layer it meets. The pair is cleared in both rows, which keeps the
    // matrix symmetric.
    project.collisionMatrix[3] &= ~(1u << 5);
    project.collisionMatrix[5] &= ~(1u << 3);
    engine::PhysicsWorld& world = engine::PhysicsWorld::Install(engine);
    EXPECT_TRUE(world.GetLayerCollision(3, 5));
    engine.SetProject(project);
    EXPECT_FALSE(world.GetLayerCollision(3, 5));
    EXPECT_TRUE(world.GetLayerCollision(3, 4));

    // The other order: here the settings are there before the world, which has to read them as it
    // is installed. The layers are asked for the other way round too.
    engine::Engine later;
    later.SetProject(project);
    EXPECT_FALSE(engine::PhysicsWorld::Install(later).GetLayerCollision(5, 3))
        << "installed after the project";
}

}  // namespace
