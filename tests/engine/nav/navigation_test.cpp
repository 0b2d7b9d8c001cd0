/*
 * Runs navigation agents over a flat yard and checks how they move: round a wall, past each other,
 * stopping, resuming, turning and joining in large numbers. A destination only requests a path,
 * and ticking the world is what finds it and moves the agents, so the tests set a destination,
 * advance time and then look at transforms and path state. Two further tests leave agents out and
 * check the geometry collected from colliders and the refusal of an oversized level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_builder.h"
#include "support/nav_fixture.h"

namespace {

using engine::NavMeshAgent;
using engine::Vector3;

class NavigationTest : public testing_support::NavTest {};

TEST_F(NavigationTest, AnAgentWalksAroundAnObstacleToItsTarget) {
    Yard();
    // A wall across the middle, open at both ends.
    StaticBox("obstacle", {0, 1, 0}, {12, 3, 1}, kGround);
    NavMeshAgent& agent = Agent("walker", {0, 0, -6});
    const Vector3 target{0, 0, 6};
    agent.SetDestination(target);
    // No path exists until the next tick, and the remaining distance is infinite meanwhile so that
    // it cannot be mistaken for having arrived.
    EXPECT_TRUE(agent.PathPending());
    EXPECT_EQ(agent.RemainingDistance(), std::numeric_limits<float>::infinity());
    Tick(kStep);
    ASSERT_TRUE(agent.HasPath());
    const std::vector<Vector3> corners = agent.PathCorners();
    ASSERT_GE(corners.size(), 4u) << "start, round the wall's end, and the target";
    // The wall spans x from -6 to 6 and z from -0.5 to 0.5. The way round one end is two legs of
    // sqrt(6^2 + 5.5^2) = 8.1 plus 1 along the end, about 17.3 even before the agent's radius is
    // added.
    EXPECT_GT(agent.RemainingDistance(), 16.0f) << "the way round, not the 12 straight through";
    EXPECT_GT(std::abs(corners[1].x), 6.0f) << "the first turn is past the end of the wall";

    float closestToWall = 100;
    float seconds = 0;
    // Arrival drops the path, which ends the loop; the 20 s limit keeps an agent that gets stuck
    // from hanging the test.
    while ((agent.PathPending() || agent.HasPath()) && seconds < 20) {
        Tick(kStep);
        seconds += kStep;
        const Vector3 p = agent.GetTransform().Position();
        // Only positions beside the wall count, since beyond its ends the agent may cross z = 0
        // freely.
        if (std::abs(p.x) < 6) closestToWall = std::min(closestToWall, std::abs(p.z));
    }
    EXPECT_LT(seconds, 20) << "arrived";
    EXPECT_LT(Vector3::Distance(agent.GetTransform().Position(), target), 0.2f);
    // 0.5 is half the wall's thickness, and 0.45 is the agent's radius of 0.5 less a little slack.
    EXPECT_GT(closestToWall, 0.5f + 0.45f) << "never through the wall, kept a radius from it";
    EXPECT_EQ(agent.RemainingDistance(), 0) << "no path left";
    EXPECT_TRUE(agent.PathCorners().empty());
}

TEST_F(NavigationTest, AgentsWalkingAtEachOtherPassWithoutOverlapping) {
    Yard();
    // The small opposite offsets in z keep the meeting from being perfectly symmetrical.
    NavMeshAgent& a = Agent("a", {-7, 0, 0.1f});
    NavMeshAgent& b = Agent("b", {7, 0, -0.1f});
    a.SetDestination({7, 0, 0});
    b.SetDestination({-7, 0, 0});
    float closest = 100;
    for (int i = 0; i < 400; ++i) {
        Tick(kStep);
        closest = std::min(
            closest, Vector3::Distance(a.GetTransform().Position(), b.GetTransform().Position()));
    }
    EXPECT_GT(closest, 0.8f) << "two radii of 0.5, give or take the crowd's slack";
    EXPECT_LT(Vector3::Distance(a.GetTransform().Position(), {7, 0, 0}), 0.3f);
    EXPECT_LT(Vector3::Distance(b.GetTransform().Position(), {-7, 0, 0}), 0.3f);
}

TEST_F(NavigationTest, StoppingHaltsTheAgentOnItsPathAndResettingDropsIt) {
    Yard();
    NavMeshAgent& agent = Agent("walker", {-8, 0, 0});
    agent.SetDestination({8, 0, 0});
    Simulate(1.0f, kStep);
    agent.SetIsStopped(true);
    // Leaves time to brake, so the next half second measures standing still and not the slowing
    // down.
    Simulate(1.5f, kStep);
    const Vector3 halted = agent.GetTransform().Position();
    Simulate(0.5f, kStep);
    EXPECT_LT(Vector3::Distance(agent.GetTransform().Position(), halted), 0.01f);
    EXPECT_TRUE(agent.HasPath()) << "a stopped agent keeps its path";

    agent.SetIsStopped(false);
    Simulate(0.5f, kStep);
    EXPECT_GT(agent.GetTransform().Position().x, halted.x + 0.5f) << "and walks on along it";
    agent.ResetPath();
    // The path goes at once, with no tick in between.
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.RemainingDistance(), 0);
}

TEST_F(NavigationTest, AStoppingDistanceEndsTheWalkShortOfTheTarget) {
    Yard();
    NavMeshAgent& agent = Agent("walker", {-8, 0, 0});
    agent.SetStoppingDistance(3);
    agent.SetDestination({8, 0, 0});
    // The way is 16 units long, and 8 s is enough to reach the point 3 units short of its end.
    Simulate(8.0f, kStep);
    // Halting at the stopping distance does not count as finishing the path, unlike reaching the
    // target itself.
    EXPECT_TRUE(agent.HasPath());
    EXPECT_LE(agent.RemainingDistance(), 3.0f);
    EXPECT_GT(agent.RemainingDistance(), 1.5f) << "it braked at the stopping distance";
    EXPECT_LT(agent.Velocity().Magnitude(), 0.05f);
}

TEST_F(NavigationTest, AnAgentFacesWhereItWalksUnlessToldNotTo) {
    Yard();
    NavMeshAgent& turning = Agent("turning", {-8, 0, -4});
    // Starting 8 units apart and walking in parallel, the two do not have to avoid each other.
    NavMeshAgent& fixed = Agent("fixed", {-8, 0, 4});
    fixed.SetUpdateRotation(false);
    turning.SetDestination({8, 0, -4});
    fixed.SetDestination({8, 0, 4});
    Simulate(2.0f, kStep);
    EXPECT_GT(turning.GetTransform().Forward().x, 0.99f) << "faces +x, where it goes";
    // Compared with identity because a body that is told not to turn must keep the rotation it
    // started with.
    EXPECT_EQ(fixed.GetTransform().Rotation(), engine::Quaternion::Identity());
    EXPECT_GT(fixed.GetTransform().Position().x, -4.0f) << "yet moves all the same";
}

TEST_F(NavigationTest, TheWalkableGeometryIsTheSolidCollidersOnTheSurfacesLayers) {
    StaticBox("ground", {0, -0.5f, 0}, {20, 1, 20}, kGround);
    StaticBox("elsewhere", {0, 5, 0}, {2, 2, 2}, 0);
    StaticBox("trigger", {3, 0, 0}, {2, 2, 2}, kGround)
        .GetComponent<engine::BoxCollider>()
        ->SetIsTrigger(true);
    StaticBox("inactive", {-3, 0, 0}, {2, 2, 2}, kGround).SetActive(false);
    engine::NavGeometry geometry;
    // The layer argument is a bit mask, so the layer index is shifted into place.
    engine::CollectNavGeometry(scene, 1 << kGround, geometry);
    // A box has 6 faces of 2 triangles each; the other three boxes are left out for their layer,
    // for being a trigger and for being inactive.
    ASSERT_EQ(geometry.TriangleCount(), 12u) << "the ground box alone";
    // Its top faces up, as walkable faces do: the box is wound outward.
    bool topFacesUp = false;
    for (std::size_t t = 0; t < geometry.TriangleCount(); ++t) {
        // Both arrays are flat: three indices per triangle, then three floats per vertex.
        const auto vertex = [&](int corner) {
            const int i = geometry.triangles[3 * t + corner];
            return Vector3{geometry.vertices[3 * i], geometry.vertices[3 * i + 1],
                           geometry.vertices[3 * i + 2]};
        };
        const Vector3 normal = Vector3::Cross(vertex(1) - vertex(0), vertex(2) - vertex(0));
        // The ground spans y from -1 to 0, so only triangles lying wholly in its top face have all
        // three corners above -0.01.
        if (vertex(0).y > -0.01f && vertex(1).y > -0.01f && vertex(2).y > -0.01f)
            topFacesUp = topFacesUp || normal.y > 0;
    }
    EXPECT_TRUE(topFacesUp);
}

TEST_F(NavigationTest, ALevelTooLargeForItsCellSizeIsRefusedNotBuilt) {
    StaticBox("ground", {0, -0.5f, 0}, {50000, 1, 50000}, kGround);
    engine::NavGeometry geometry;
    engine::CollectNavGeometry(scene, 1 << kGround, geometry);
    try {
        engine::BuildNavMeshData(geometry, {});
        FAIL() << "built";
    } catch (const std::runtime_error& refused) {
        EXPECT_NE(std::string(refused.what()).find("too large for the cell size"),
                  std::string::npos)
            << refused.what();
    }
}

TEST_F(NavigationTest, TheCrowdGrowsForAsManyAgentsAsJoin) {
    Yard();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        // The starts run from x = -8 to -8 + 39 * 0.4 = 7.6. At 0.4 apart, agents of radius 0.5
        // begin overlapped, so the crowd must also push them apart.
        agents.push_back(&Agent("agent", {-8 + 0.4f * static_cast<float>(i), 0, -8}));
        agents.back()->SetDestination({-8 + 0.4f * static_cast<float>(i), 0, 8});
    }
    Simulate(6.0f, kStep);
    EXPECT_GE(engine::NavigationWorld::Install(engine).CrowdCapacity(), 40);
    for (NavMeshAgent* agent : agents) {
        ASSERT_TRUE(agent->IsOnNavMesh());
        // Setting out from z = -8, each must at least have crossed the middle, which an agent left
        // out of the crowd would not do.
        EXPECT_GT(agent->GetTransform().Position().z, 0) << "every one walks";
    }
}

}  // namespace
