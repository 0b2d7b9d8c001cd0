/*
 * Casts 2D rays at a box and a circle and checks what is hit and how far off, by mask, length and
 * direction. The fixture sets up the same wall and target before each test. The second test moves,
 * turns and switches off the wall and casts again without stepping the engine, so the query itself
 * has to pick up the changes.
 */
#include "engine/physics/physics2d.h"

#include "engine/core/transform.h"
#include "support/engine_fixture.h"

namespace {

using engine::Physics2D;
using engine::Vector2;
using testing_support::EngineTest;

constexpr int kWalls = 12;
constexpr int kTargets = 13;

class Physics2DTest : public EngineTest {
protected:
    void SetUp() override {
        // A wall at x = 2 (1 thick, 4 tall) between the origin and a round target at x = 4.
        wall = &Create("wall");
        wall->SetLayer(kWalls);
        wall->GetTransform().SetPosition({2, 0, 0});
        wall->AddComponent<engine::BoxCollider2D>().SetSize({1, 4});
        target = &Create("target");
        target->SetLayer(kTargets);
        target->GetTransform().SetPosition({4, 0, 7});  // z plays no part
        target->AddComponent<engine::CircleCollider2D>().SetRadius(0.5f);
    }
    engine::SceneObject* wall = nullptr;
    engine::SceneObject* target = nullptr;
};

TEST_F(Physics2DTest, RayStopsAtTheFirstColliderOnTheMask) {
    const auto blocked = Physics2D::Raycast({0, 0}, {1, 0}, 5, engine::kAllLayers);
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked.GetTransform(), &wall->GetTransform());
    // The wall's near face is at 2 - 0.5 = 1.5, and the fraction is of the ray's length: 1.5 / 5 =
    // 0.3.
    EXPECT_NEAR(blocked.distance, 1.5f, 1e-5f);
    EXPECT_NEAR(blocked.fraction, 0.3f, 1e-5f);
    EXPECT_EQ(blocked.point, (Vector2{1.5f, 0}));
    EXPECT_EQ(blocked.normal, (Vector2{-1, 0}));

    const auto seen = Physics2D::Raycast({0, 0}, {0.5f, 0}, 5, ~(1 << kWalls));
    ASSERT_TRUE(seen) << "the wall's layer is left out; the direction need not be unit length";
    EXPECT_EQ(seen.GetTransform(), &target->GetTransform());
    // 4 - 0.5 in world units; measured in lengths of the given direction it would be 7.
    EXPECT_NEAR(seen.distance, 3.5f, 1e-5f);

    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 1.4f, engine::kAllLayers)) << "too short";
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 1}, engine::Mathf::Infinity, engine::kAllLayers));
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}));
}

TEST_F(Physics2DTest, FollowsTransformsAndTurns) {
    wall->GetTransform().SetPosition({2, 10, 0});
    auto hit = Physics2D::Raycast({0, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.GetTransform(), &target->GetTransform());
    // Turned a quarter about z, the wall lies along x: 4 long, 1 tall, centred at (2, 10).
    wall->GetTransform().SetRotation(engine::Quaternion::Euler(0, 0, 90));
    // At x = 1 the ray meets the wall only because it is turned; upright it would begin at x =
    // 1.5.
    hit = Physics2D::Raycast({1, 12}, {0, -1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-5f);
    // The wall now ends at x = 4. The target does reach x = 4.5, but a ray of 5 from y = 12 stops
    // at y = 7, well above it.
    EXPECT_FALSE(Physics2D::Raycast({4.5f, 12}, {0, -1}, 5)) << "beyond the turned wall's end";
    wall->SetActive(false);
    EXPECT_FALSE(Physics2D::Raycast({1, 12}, {0, -1}, 5));
}

}  // namespace
