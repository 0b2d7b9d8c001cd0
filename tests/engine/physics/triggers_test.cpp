/*
 * Checks which trigger-enter calls a physics step delivers, to whom and in what order. Listener
 * components append to one shared list as the engine calls them; a test moves things, runs Steps,
 * and then compares Take, which also empties the list, so each expectation covers only what was
 * heard since the last one. Where both sides listen, the trigger's side is expected first. The
 * last two tests leave triggers aside and cover the layer collision matrix and manual stepping.
 */
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/trigger_handler.h"
#include "support/physics_fixture.h"

namespace {

using engine::Collider;
using engine::Physics;
using engine::Rigidbody;
using engine::Vector3;
using testing_support::PhysicsTest;

// Entries stand in the order of the calls, and the tests compare that order exactly. The list
// outlives a test, so SetUp has to clear it.
std::vector<std::string> heard;

// Notes each trigger enter as "receiver<-other".
class Listener : public engine::Component, public engine::TriggerEnterHandler {
public:
    void OnTriggerEnter(Collider& other) override {
        heard.push_back(Owner().Name() + "<-" + other.Owner().Name());
    }
};

class TriggersTest : public PhysicsTest {
protected:
    void SetUp() override { heard.clear(); }
    std::vector<std::string> Take() { return std::exchange(heard, {}); }

    // A static trigger cube of side 2 at the origin.
    engine::SceneObject& Zone() {
        // The faces lie at -1 and 1 on each axis. The distances in the tests below count from
        // there, with a ball of radius 0.5.
        auto& zone = StaticBox("zone", {0, 0, 0}, {2, 2, 2});
        zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
        zone.AddComponent<Listener>();
        return zone;
    }

    // A kinematic ball that goes where it is told.
    Rigidbody& Visitor(Vector3 at) {
        Rigidbody& ball = Ball("visitor", at);
        // Kinematic, so gravity does not move it between steps and its distance from the zone
        // stays what the test set.
        ball.SetIsKinematic(true);
        ball.Owner().AddComponent<Listener>();
        return ball;
    }
};

using Heard = std::vector<std::string>;

TEST_F(TriggersTest, EnteringTellsBothObjectsOncePerEntry) {
    Zone();
    Rigidbody& visitor = Visitor({5, 0, 0});
    Steps(2);
    EXPECT_TRUE(Take().empty());

    visitor.MovePosition({1.4f, 0, 0});  // the ball's edge is 0.1 inside the zone
    Steps(1);
    EXPECT_EQ(Take(), (Heard{"zone<-visitor", "visitor<-zone"}));
    visitor.MovePosition({0, 0, 0});
    Steps(3);
    EXPECT_TRUE(Take().empty()) << "staying inside is no new entry";

    // Leaving is what makes the next arrival count as an entry; it adds nothing to the list
    // itself.
    visitor.MovePosition({5, 0, 0});
    Steps(2);
    EXPECT_TRUE(Take().empty());
    visitor.MovePosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (Heard{"zone<-visitor", "visitor<-zone"})) << "a second entry";
}

TEST_F(TriggersTest, ADynamicBodyFallingThroughIsHeardOnTheStepItArrives) {
    Zone();
    Rigidbody& ball = Ball("faller", {0, 2.05f, 0});
    ball.Owner().AddComponent<Listener>();
    ball.SetUseGravity(false);
    ball.SetVelocity({0, -5, 0});
    // The ball's bottom starts 0.55 above the zone's top and sinks 0.1 a step.
    Steps(5);
    EXPECT_TRUE(Take().empty());
    // The ball's bottom is at 1.05 after five steps, and the sixth takes it to 0.95, below the
    // zone's top at 1.
    Steps(1);
    EXPECT_EQ(Take(), (Heard{"zone<-faller", "faller<-zone"}));
    // Six steps take the centre from 2.05 to 1.45. A ball held up by the zone's top would have
    // stayed at 1.5.
    EXPECT_LT(ball.Position().y, 1.5f) << "a trigger does not stop anything";
}

TEST_F(TriggersTest, OnlyRealOverlapCounts) {
    Zone();
    // Diagonally off the cube's corner: the bounding boxes overlap, the shapes do not.
    Rigidbody& visitor = Visitor({1.4f, 1.4f, 1.4f});
    // The centre is 0.4 off the corner along each axis, which is 0.69 in a straight line and more
    // than the radius of 0.5, though the ball's box reaches in to 0.9.
    Steps(2);
    EXPECT_TRUE(Take().empty());
    visitor.MovePosition({1.2f, 1.2f, 1.2f});  // 0.35 from the corner: inside now
    Steps(1);
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(TriggersTest, StaticCollidersNeverMeet) {
    Zone();
    auto& wall = StaticBox("wall", {0, 0, 0}, {1, 1, 1});
    wall.AddComponent<Listener>();
    // The wall lies wholly inside the zone, so the silence cannot come from a lack of overlap.
    Steps(3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggersTest, ATriggerOnABodyFollowsIt) {
    auto& target = StaticBox("target", {5, 0, 0}, {1, 1, 1});
    target.AddComponent<Listener>();
    Rigidbody& carrier = Visitor({0, 0, 0});
    carrier.Owner().GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    // The ball's edge reaches 4.7, which is 0.2 past the target's near face at 4.5.
    carrier.MovePosition({4.2f, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (Heard{"visitor<-target", "target<-visitor"}));
}

TEST_F(TriggersTest, AZoneMovedOntoAStillBodyFindsIt) {
    auto& zone = Zone();
    Visitor({5, 0, 0});
    Steps(2);
    EXPECT_TRUE(Take().empty());
    // The zone now spans 3.5 to 5.5 along x, with the visitor's centre at 5 inside it.
    zone.GetTransform().SetPosition({4.5f, 0, 0});  // by its transform, as a level script would
    Steps(1);
    EXPECT_EQ(Take(), (Heard{"zone<-visitor", "visitor<-zone"}));
    zone.SetLayer(3);  // the same pair on another layer is no new entry
    Steps(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggersTest, ThePartOfABodyThatEntersIsTheOneNamed) {
    Zone();
    // A kinematic body of two parts a metre and a half apart along x.
    auto& cart = Create("cart");
    cart.GetTransform().SetPosition({5, 0, 0});
    cart.AddComponent<Listener>();
    auto& nose = Create("nose");
    nose.GetTransform().SetParent(&cart.GetTransform(), false);
    nose.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
    nose.AddComponent<Listener>();
    auto& tail = Create("tail");
    tail.GetTransform().SetParent(&cart.GetTransform(), false);
    tail.GetTransform().SetLocalPosition({1.5f, 0, 0});
    tail.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
    tail.AddComponent<Listener>();
    // The colliders sit on the children and the body on their parent, so one MovePosition carries
    // both parts.
    Rigidbody& body = cart.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    Steps(1);
    EXPECT_TRUE(Take().empty());

    body.MovePosition({1.1f, 0, 0});  // the nose 0.15 inside the zone, the tail outside
    Steps(1);
    // The zone hears the name of the part that touched it, while both that part and the body's own
    // object hear of the zone.
    EXPECT_EQ(Take(), (Heard{"zone<-nose", "nose<-zone", "cart<-zone"}));
    // The tail's centre comes to 1.0, so it spans 0.75 to 1.25 and crosses the zone's face at 1.
    // The nose at -0.5 is still inside and makes no new entry.
    body.MovePosition({-0.5f, 0, 0});  // now the tail too
    Steps(1);
    EXPECT_EQ(Take(), (Heard{"zone<-tail", "tail<-zone", "cart<-zone"}));
}

TEST_F(TriggersTest, ATriggerMeetsAMeshByItsTriangles) {
    // A floor of two triangles, 4 metres square, at height 0.
    auto& mesh = engine.Assets().Create<engine::Mesh>("floor");
    mesh.SetVertices({{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}});
    mesh.SetTriangles({0, 1, 2, 0, 2, 3});
    auto& floor = Create("floor");
    floor.AddComponent<engine::MeshCollider>().SetSharedMesh(mesh);
    floor.AddComponent<Listener>();
    Rigidbody& carrier = Visitor({0, 0.6f, 0});
    carrier.Owner().GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    Steps(1);
    EXPECT_TRUE(Take().empty()) << "0.1 above the floor";
    carrier.MovePosition({2.3f, 0.45f, 0});  // 0.54 from the floor's edge
    Steps(1);
    EXPECT_TRUE(Take().empty()) << "within the floor's box, clear of its triangles";
    // The centre is over the floor and 0.4 above it, less than the radius.
    carrier.MovePosition({1.5f, 0.4f, 0});
    Steps(1);
    EXPECT_EQ(Take(), (Heard{"visitor<-floor", "floor<-visitor"}));
}

TEST_F(TriggersTest, DisabledColliderEntersAgainWhenEnabled) {
    Zone();
    Rigidbody& visitor = Visitor({0, 0, 0});
    Steps(1);
    EXPECT_EQ(Take().size(), 2u);
    auto* sphere = visitor.Owner().GetComponent<engine::SphereCollider>();
    sphere->SetEnabled(false);
    // This step runs with the collider off, so the pair is apart for one step before it meets
    // again.
    Steps(1);
    sphere->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(TriggersTest, DestroyingInACallbackIsSafe) {
    class Destroyer : public engine::Component, public engine::TriggerEnterHandler {
    public:
        void OnTriggerEnter(Collider& other) override { engine::DestroyImmediate(other.Owner()); }
    };
    auto& zone = Zone();
    // Zone has already added its Listener, so that one is there to note the visitor's name besides
    // the component that destroys it.
    zone.AddComponent<Destroyer>();
    Visitor({0, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (Heard{"zone<-visitor"})) << "the visitor is gone before hearing of it";
    EXPECT_EQ(world.BodyCount(), 0u);
}

TEST_F(TriggersTest, TheCollisionMatrixKeepsLayersApart) {
    constexpr int kProps = 10, kGround = 11;
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20}, kGround);
    Rigidbody& ghost = Ball("ghost", {0, 1, 0}, 0.5f, 1.0f, kProps);
    Rigidbody& solid = Ball("solid", {3, 1, 0});
    Physics::SetLayerCollision(kProps, kGround, false);
    // Asked with the layers the other way round, since the setting holds for the pair and not for
    // an order.
    EXPECT_FALSE(Physics::GetLayerCollision(kGround, kProps));
    Steps(60);
    EXPECT_LT(ghost.Position().y, -1) << "fell through";
    EXPECT_NEAR(solid.Position().y, 0.5f, 0.02f);

    // The whole matrix at once: the default layer no longer meets the ground either.
    std::array<std::uint32_t, 32> rows;
    // Row i has a bit for each layer that layer i meets. The pair is cleared in both rows to keep
    // the matrix symmetric.
    rows.fill(~0u);
    rows[0] &= ~(1u << kGround);
    rows[kGround] &= ~1u;
    Physics::SetCollisionMatrix(rows);
    Steps(60);
    EXPECT_LT(solid.Position().y, -1);
}

TEST_F(TriggersTest, ManualSimulationStepsOnlyWhenAsked) {
    Rigidbody& ball = Ball("ball", {0, 10, 0});
    ball.SetVelocity({1, 0, 0});
    Physics::SetAutoSimulation(false);
    Steps(10);
    EXPECT_EQ(ball.Position(), (Vector3{0, 10, 0}));
    Physics::Simulate(kStep);
    // Gravity changes the velocity first and the new velocity then moves the ball, so it already
    // drops by g times the step squared; moving first would leave y at 10.
    EXPECT_EQ(ball.Position(), (Vector3{kStep, 10 - 9.81f * kStep * kStep, 0}));
    EXPECT_EQ(ball.Velocity(), (Vector3{1, -9.81f * kStep, 0}));
    Physics::SetAutoSimulation(true);
    Steps(1);
    // Two steps' worth of gravity in all: the ten steps held back are not made up for later.
    EXPECT_NEAR(ball.Velocity().y, -9.81f * 2 * kStep, 1e-5f);
}

}  // namespace
