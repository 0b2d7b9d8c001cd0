/*
 * Checks how a follower finds its path, measures its place T along it and moves that place on.
 * Paths and followers come from the shared fixture, and a first zero-length frame lets the
 * follower search. After that the tests move the object, run frames or call Advance, and read the
 * state back. The two calls do different work: a frame refreshes whether the follower is on the
 * surface, while Advance integrates T on the surface and searches again off it. Tests that mix
 * them depend on that order.
 */
#include <cmath>

#include "engine/core/log.h"
#include "game/track_fixture.h"

namespace {

using engine::Vector3;

class PathFollowerTest : public testing_support::TrackTest {
protected:
    // Moves the follower's object and runs one frame, in which the follower refreshes itself.
    void MoveTo(PathFollower& follower, Vector3 position) {
        follower.GetTransform().SetPosition(position);
        // No time passes in this frame, so T moves only through explicit Advance calls. The
        // shortcut test needs this: it expects the old path to be still in place after the frame.
        Tick(0.0f);
    }
};

TEST_F(PathFollowerTest, FindsItsPlaceBeforeItsFirstFrame) {
    engine::PathCreator& path = StraightPath("main");
    PathFollower& follower = AddFollower("runner", {2, 0, 50});
    // Activating the object does not search yet; the first frame does.
    EXPECT_EQ(follower.CurrentPath(), nullptr);
    Tick(0.0f);
    EXPECT_EQ(follower.CurrentPath(), &path.Path());
    EXPECT_NEAR(follower.T(), 0.5f, 1e-4);
    // Holds half of the track's width despite its name: 10 / 2 = 5.
    EXPECT_FLOAT_EQ(follower.currentPathWidth, 5);
    EXPECT_TRUE(follower.FollowPath());
    EXPECT_EQ(follower.Direction(), Vector3::Forward());
}

TEST_F(PathFollowerTest, OnTheSurfaceStrictlyWithinHalfTheWidth) {
    StraightPath("main");
    PathFollower& follower = AddFollower("runner", {0, 0, 50});
    Tick(0.0f);
    MoveTo(follower, {4.99f, 0, 50});
    EXPECT_TRUE(follower.FollowPath());
    MoveTo(follower, {5, 0, 50});
    EXPECT_FALSE(follower.FollowPath()) << "exactly at the half width is off the surface";
}

TEST_F(PathFollowerTest, AdvanceIntegratesTheVelocityAlongTheDirection) {
    StraightPath("main");
    PathFollower& follower = AddFollower("runner", {0, 0, 50});
    Tick(0.0f);
    // With a length of 100 and a step of 0.02, a speed of 10 along the path gives 10 x 0.02 / 100
    // = 0.002. The sideways 3 adds nothing, and moving backwards lowers T.
    struct Case {
        Vector3 velocity;
        float change;
    };
    // T moves by |velocity along the path| / length x fixed step.
    for (const Case c : {Case{{0, 0, 10}, 0.002f}, Case{{3, 0, 10}, 0.002f},
                         Case{{0, 0, -10}, -0.002f}, Case{{10, 0, 0}, 0.0f}}) {
        // T carries over from one case to the next, so each case is measured as a difference.
        const float before = follower.T();
        follower.Advance(c.velocity);
        EXPECT_NEAR(follower.T() - before, c.change, 1e-6) << c.velocity;
    }
}

// Both paths lie 10 away, beyond the half width of 5, so a follower takes a current path even when
// it stands off its surface. Registration order, here the order of the StraightPath calls, breaks
// the tie.
TEST_F(PathFollowerTest, TheFirstRegisteredOfTwoEquallyNearPathsWins) {
    engine::PathCreator& left = StraightPath("left", -10);
    StraightPath("right", 10);
    PathFollower& follower = AddFollower("runner", {0, 0, 50});
    Tick(0.0f);
    EXPECT_EQ(follower.CurrentPath(), &left.Path());
}

TEST_F(PathFollowerTest, SwitchesToAShortcutOnThePhysicsStepAfterLeavingTheSurface) {
    engine::PathCreator& main = StraightPath("main");
    engine::PathCreator& shortcut = StraightPath("shortcut", 20);
    PathFollower& follower = AddFollower("runner", {0, 0, 50});
    Tick(0.0f);
    ASSERT_EQ(follower.CurrentPath(), &main.Path());

    // At x = 19 the runner is 19 from the main path but only 1 from the shortcut.
    MoveTo(follower, {19, 0, 60});  // this frame's refresh finds it off the main surface
    EXPECT_FALSE(follower.FollowPath());
    EXPECT_EQ(follower.CurrentPath(), &main.Path());
    follower.Advance({0, 0, 10});  // the next physics step searches instead of integrating
    EXPECT_EQ(follower.CurrentPath(), &shortcut.Path());
    // The place comes from the search: z = 60 of 100. Integrating from the old place would have
    // given 0.502 on the main path.
    EXPECT_NEAR(follower.T(), 0.6f, 1e-4);
}

TEST_F(PathFollowerTest, KeepsGrowingPastOneAroundAClosedLoop) {
    engine::PathCreator& loop = CirclePath("loop");
    const engine::VertexPath& path = loop.Path();
    PathFollower& follower = AddFollower("runner", path.GetPointAtTime(0.9f));
    Tick(0.0f);
    // Run one and a half laps, moving the runner with the integrated parameter each step.
    const float speed = 25;
    // Each step covers 25 x 0.02 = 0.5 units. Cutting off the fraction loses less than one step,
    // well inside the tolerance below.
    const int steps = static_cast<int>(1.5f * path.Length() / (speed * 0.02f));
    for (int i = 0; i < steps; ++i) {
        const Vector3 velocity = follower.Direction() * speed;
        follower.Advance(velocity);
        // Only the position lookup wraps around the loop; T itself stays unwrapped, so it can
        // count laps.
        MoveTo(follower, path.GetPointAtTime(follower.T(), engine::EndOfPathInstruction::Loop));
        ASSERT_TRUE(follower.FollowPath()) << "step " << i;
    }
    EXPECT_GT(follower.T(), 2.3f);
    // One and a half laps from 0.9 end near 2.4; a T wrapped at each lap would stay below 1.
    EXPECT_NEAR(follower.T(), 0.9f + 1.5f, 0.02f);
}

TEST_F(PathFollowerTest, ProjectsAlongThePathAndStraightOnPastItsEnd) {
    StraightPath("main");
    PathFollower& follower = AddFollower("runner", {1, 0, 100});
    Tick(0.0f);
    ASSERT_TRUE(follower.FollowPath());
    EXPECT_EQ(follower.ProjectOnPath(20), (Vector3{1, 0, 120}))
        << "t' = 1.2 on a path of length 100";
    // T still says 1.0, the far end, so the follower counts as off the surface until it has
    // searched again.
    MoveTo(follower, {1, 0, 10});
    follower.Advance({});  // off its old place on the path: the step searches again
    Tick(0.0f);
    // T is 0.1 here, so 30 units back gives 0.1 - 0.3 = -0.2, which is held at the start. The
    // sideways offset of 1 is kept.
    EXPECT_EQ(follower.ProjectOnPath(-30), (Vector3{1, 0, 0})) << "before the start: the start";
    EXPECT_EQ(follower.ProjectOnPath(15), (Vector3{1, 0, 25}));
    MoveTo(follower, {30, 0, 10});
    EXPECT_EQ(follower.ProjectOnPath(15), Vector3::Zero()) << "off the surface";
}

TEST_F(PathFollowerTest, WithoutPathsItKeepsRetrying) {
    PathFollower& follower = AddFollower("runner", {0, 0, 0});
    Tick(0.0f);
    follower.Advance({0, 0, 5});
    EXPECT_EQ(follower.CurrentPath(), nullptr);
    EXPECT_FALSE(follower.FollowPath());
    EXPECT_EQ(follower.ProjectOnPath(10), Vector3::Zero());
    engine::PathCreator& late = StraightPath("late");
    // The same call that found nothing before now finds the new path, with no frame in between.
    follower.Advance({0, 0, 5});
    EXPECT_EQ(follower.CurrentPath(), &late.Path());
}

TEST_F(PathFollowerTest, PathSetsOfDifferentLengthsAreAMissingLink) {
    StraightPath("main");
    // The two sets are matched by index, so vertex path 0 now has no partner.
    pathCreators.Items.clear();  // the vertex path has no creator beside it
    engine::CapturedLog log;
    PathFollower& follower = AddFollower("runner", {0, 0, 50});
    Tick(0.0f);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "the path creator of vertex path 0 is missing"));
    EXPECT_EQ(follower.CurrentPath(), nullptr);
}

TEST_F(PathFollowerTest, ATrackWidthIsReadOncePerPath) {
    engine::PathCreator& path = StraightPath("main", 0, 100, 10);
    AddFollower("first", {0, 0, 10});
    Tick(0.0f);
    // Read afresh, the half width would be 20. The first follower's frame has already stored 5,
    // and the second one shares that value.
    path.GetComponent<PathMeshMaker>()->width = 40;
    PathFollower& second = AddFollower("second", {0, 0, 20});
    Tick(0.0f);
    EXPECT_FLOAT_EQ(second.currentPathWidth, 5) << "the cached half width stands";
}

}  // namespace
