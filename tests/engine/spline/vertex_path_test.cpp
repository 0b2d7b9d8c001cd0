/*
 * Checks the sampled form of a path: positions, directions and rotations by parameter or distance,
 * and the closest point to a position. The parameter is the fraction of the total length, so
 * expected values follow from simple shapes: a straight line, a circle, a square and an L. Most
 * paths are sampled from a Bezier path, while the last test passes its vertices directly. Edge
 * cases include parameters outside 0 to 1, non-finite parameters, vertical runs and a path of zero
 * length.
 */
#include "engine/spline/vertex_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_paths.h"

namespace {

using engine::EndOfPathInstruction;
using engine::Quaternion;
using engine::Vector3;
using engine::VertexPath;

constexpr float kPi = 3.14159265358979f;

// A path along +z from the origin, 10 long.
class StraightPathTest : public ::testing::Test {
protected:
    // Built anew for each test. With a length of 10, parameter t lies at z = 10 * t.
    VertexPath path{spline_test::StraightPath({0, 0, 0}, {0, 0, 10})};
};

TEST_F(StraightPathTest, PointsAndDirectionsByParameterAndDistance) {
    EXPECT_EQ(path.Length(), 10.0f);
    EXPECT_EQ(path.NumPoints(), 2) << "a straight segment needs only its anchors";
    for (float t : {0.0f, 0.25f, 0.6f, 1.0f}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(path.GetPointAtTime(t), (Vector3{0, 0, 10 * t}));
        EXPECT_EQ(path.GetPointAtDistance(10 * t), (Vector3{0, 0, 10 * t}));
        EXPECT_EQ(path.GetDirection(t), Vector3::Forward());
        EXPECT_EQ(path.GetDirectionAtDistance(10 * t), Vector3::Forward());
        EXPECT_EQ(path.GetRotation(t), Quaternion::Identity());
    }
    // There are two vertices, so index 1 is the last: it holds the full parameter and the full
    // length.
    EXPECT_EQ(path.Times()[1], 1.0f);
    EXPECT_EQ(path.CumulativeLengths()[1], 10.0f);
}

TEST_F(StraightPathTest, EndModesReadParametersOutsideTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float t;
        float loop, reverse, stop;  // where along the 10-unit path each mode lands
    };
    // Loop keeps the fraction, so -0.25 becomes 0.75 and lands at 7.5. Reverse folds back and
    // forth with period 2: 1.25 becomes 0.75, and 3.5 becomes 1.5 and then 0.5. Stop clamps. NaN
    // reads the start in all three modes; infinity has no fraction, so Loop and Reverse read the
    // start while Stop still clamps it to an end.
    const Case cases[] = {
        {0.4f, 4, 4, 4},         {1.0f, 10, 10, 10},  // 1 is the end of an open path, even looping
        {1.25f, 2.5f, 7.5f, 10}, {-0.25f, 7.5f, 2.5f, 0}, {2.25f, 2.5f, 2.5f, 10},
        {2.0f, 0, 0, 10},        {3.5f, 5, 5, 10},        {-1.75f, 2.5f, 2.5f, 0},
        {nan, 0, 0, 0},          {inf, 0, 0, 10},         {-inf, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        EXPECT_EQ(path.GetPointAtTime(c.t, EndOfPathInstruction::Loop), (Vector3{0, 0, c.loop}));
        EXPECT_EQ(path.GetPointAtTime(c.t, EndOfPathInstruction::Reverse),
                  (Vector3{0, 0, c.reverse}));
        EXPECT_EQ(path.GetPointAtTime(c.t, EndOfPathInstruction::Stop), (Vector3{0, 0, c.stop}));
        // Distances must follow the same rules. Multiplying by 10 leaves NaN and the infinities as
        // they are, so those cases carry over too.
        EXPECT_EQ(path.GetPointAtDistance(10 * c.t, EndOfPathInstruction::Loop),
                  (Vector3{0, 0, c.loop}));
        EXPECT_EQ(path.GetDirection(c.t, EndOfPathInstruction::Reverse), Vector3::Forward())
            << "the direction points from start to end in every mode";
    }
}

TEST_F(StraightPathTest, ClosestParameterAndPointIncludingBeyondTheEnds) {
    struct Case {
        Vector3 position;
        float t;
    };
    // The position is projected onto the line and then held within the ends: (3, 0, 4) projects to
    // z = 4, or 0.4, while (2, 3, -0.5) falls before the start and gives 0.
    const Case cases[] = {
        {{0, 0, -5}, 0.0f}, {{2, 3, -0.5f}, 0.0f}, {{0, 0, 15}, 1.0f},    {{-1, 0, 10.5f}, 1.0f},
        {{3, 0, 4}, 0.4f},  {{0, -2, 7}, 0.7f},    {{0, 0, 2.5f}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position);
        EXPECT_FLOAT_EQ(path.GetClosestTimeOnPath(c.position), c.t);
        EXPECT_EQ(path.GetClosestPointOnPath(c.position), (Vector3{0, 0, 10 * c.t}));
        EXPECT_FLOAT_EQ(path.GetClosestDistanceAlongPath(c.position), 10 * c.t);
    }
    // The ends come back exactly, so a follower standing past the finish reads the finish.
    EXPECT_EQ(path.GetClosestTimeOnPath({0, 0, 50}), 1.0f);
    EXPECT_EQ(path.GetClosestTimeOnPath({0, 0, -50}), 0.0f);
    // Looping is the strict test of an exact end: a result even slightly above 1 would wrap round
    // to the start.
    const float end = path.GetClosestTimeOnPath({0, 0, 50});
    EXPECT_EQ(path.GetPointAtTime(end, EndOfPathInstruction::Loop), (Vector3{0, 0, 10}));
}

TEST(VertexPathTest, CircleLengthPointsAndDirections) {
    const float radius = 20;
    const VertexPath circle(spline_test::CirclePath(radius));
    EXPECT_TRUE(circle.IsClosedLoop());
    // The first vertex isn't repeated at the end. The closing segment runs from the last vertex to
    // vertex 0, so the two counts match.
    EXPECT_EQ(circle.NumSegments(), circle.NumPoints());
    // Chords cut inside the curve and four Bezier arcs only approximate a circle, so the length
    // may be off by a thousandth, about 0.13 of 125.7.
    EXPECT_NEAR(circle.Length(), 2 * kPi * radius, 2 * kPi * radius * 1e-3f);
    for (Vector3 p : circle.Points()) EXPECT_NEAR(p.Magnitude(), radius, radius * 5e-4f);

    struct Case {
        float t;
        Vector3 point, direction;
    };
    // The four arcs are equally long, so quarter parameters land on the anchors. The calls below
    // name no end mode and so also fix that the default loops: 7.5 reads as 0.5 and -0.25 as 0.75.
    const Case cases[] = {
        {0.0f, {radius, 0, 0}, Vector3::Forward()}, {0.25f, {0, 0, radius}, Vector3::Left()},
        {0.5f, {-radius, 0, 0}, Vector3::Back()},   {0.75f, {0, 0, -radius}, Vector3::Right()},
        {1.0f, {radius, 0, 0}, Vector3::Forward()}, {1.25f, {0, 0, radius}, Vector3::Left()},
        {7.5f, {-radius, 0, 0}, Vector3::Back()},   {-0.25f, {0, 0, -radius}, Vector3::Right()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const Vector3 point = circle.GetPointAtTime(c.t);
        EXPECT_LT(Vector3::Distance(point, c.point), 1e-3f) << point;
        EXPECT_LT(Vector3::Angle(circle.GetDirection(c.t), c.direction), 0.5f);
        EXPECT_LT(Vector3::Distance(circle.GetPointAtDistance(c.t * circle.Length()), c.point),
                  1e-3f);
        // Level everywhere: the rotation keeps world up.
        EXPECT_EQ(circle.GetRotation(c.t) * Vector3::Up(), Vector3::Up());
        EXPECT_EQ(circle.GetRotation(c.t) * Vector3::Forward(), circle.GetDirection(c.t));
    }
}

TEST(VertexPathTest, SamplingKeepsEachSegmentWithinTheAngleError) {
    for (float maxAngle : {0.5f, 5.0f}) {
        SCOPED_TRACE(maxAngle);
        // The second setting is the minimum vertex spacing; zero leaves the angle as the sole
        // limit.
        const VertexPath circle(spline_test::CirclePath(50), {maxAngle, 0});
        const int n = circle.NumPoints();
        for (int i = 0; i < n; ++i) {
            const Vector3 a = circle.GetPoint(i);
            // Wrapping the indices brings the turns at the join between last and first vertex into
            // the check.
            const Vector3 b = circle.GetPoint((i + 1) % n);
            const Vector3 c = circle.GetPoint((i + 2) % n);
            // The turn between neighbouring chords is what is limited, with one percent of slack
            // for rounding.
            EXPECT_LE(Vector3::Angle(b - a, c - b), maxAngle * 1.01f);
        }
    }
    const VertexPath fine(spline_test::CirclePath(50), {0.5f, 0});
    const VertexPath coarse(spline_test::CirclePath(50), {5.0f, 0});
    const VertexPath spaced(spline_test::CirclePath(50), {0.5f, 4.0f});
    // A limit ten times tighter needs far more vertices. The factor of four is a loose bound,
    // because halving can't hit a limit exactly.
    EXPECT_GT(fine.NumPoints(), 4 * coarse.NumPoints());
    EXPECT_LT(spaced.NumPoints(), fine.NumPoints()) << "a minimum spacing stops the halving";
}

TEST(VertexPathTest, AClosedLoopsLastSegmentLeadsBackToTheStart) {
    const VertexPath square(spline_test::SquareLoop());
    ASSERT_EQ(square.NumPoints(), 4);
    EXPECT_EQ(square.NumSegments(), 4);
    EXPECT_EQ(square.Length(), 40.0f);
    // 0.875 of 40 is 35: three sides use up 30, and 5 more along the closing side from (0, 0, 10)
    // gives (0, 0, 5).
    EXPECT_EQ(square.GetPointAtTime(0.875f), (Vector3{0, 0, 5}));
    EXPECT_EQ(square.GetDirection(0.875f), Vector3::Back());
    // On a closed path the parameter 1 is the start again, since both ends are the same point.
    EXPECT_EQ(square.GetPointAtTime(1.0f), (Vector3{0, 0, 0}));
    EXPECT_EQ(square.GetClosestTimeOnPath({-1, 0, 5}), 0.875f);
    EXPECT_EQ(square.GetClosestPointOnPath({-1, 0, 5}), (Vector3{0, 0, 5}));
    // Vertex 0 is both the first segment's start and the closing segment's end; the first wins.
    EXPECT_EQ(square.GetClosestTimeOnPath({-1, 0, -1}), 0.0f);
}

TEST(VertexPathTest, DirectionTurnsAtASharpCornerRatherThanAlongTheSides) {
    // An L: 10 along +x, then 10 along +z, with a sharp anchor between.
    const engine::BezierPath l({{0, 0, 0},
                                {10.0f / 3, 0, 0},
                                {20.0f / 3, 0, 0},
                                {10, 0, 0},
                                {10, 0, 10.0f / 3},
                                {10, 0, 20.0f / 3},
                                {10, 0, 10}});
    const VertexPath path(l);
    EXPECT_EQ(path.GetDirection(0.0f), Vector3::Right());
    // The corner is at 0.5 of a length of 20, so 0.45 and 0.55 are one unit to either side of it.
    // Blending directions between vertices would already tilt them here; each must still be its
    // own side's direction.
    EXPECT_EQ(path.GetDirection(0.45f), Vector3::Right());
    EXPECT_EQ(path.GetDirection(0.55f), Vector3::Forward());
    EXPECT_EQ(path.GetDirection(1.0f), Vector3::Forward());
    EXPECT_EQ(path.GetDirection(1.5f, EndOfPathInstruction::Stop), Vector3::Forward());
}

TEST(VertexPathTest, RotationFollowsSlopesAndSurvivesVerticalRuns) {
    const VertexPath ramp(spline_test::StraightPath({0, 0, 0}, {0, 10, 10}));
    const Quaternion onRamp = ramp.GetRotation(0.5f);
    EXPECT_EQ(onRamp * Vector3::Forward(), ramp.GetDirection(0.5f));
    const Vector3 up = onRamp * Vector3::Up();
    // The ramp climbs at 45 degrees along (0, 1, 1), and the upward vector at right angles to it
    // in the same vertical plane is (0, 1, -1), normalized.
    EXPECT_EQ(up, (Vector3{0, 1, -1}).Normalized()) << "world up tilted with the slope";

    // Straight up, world up is parallel to the direction and can't settle the roll. The test
    // therefore accepts any up vector that has unit length and is perpendicular to the climb.
    const VertexPath shaft(spline_test::StraightPath({0, 0, 0}, {0, 10, 0}));
    const Quaternion climbing = shaft.GetRotation(0.5f);
    EXPECT_EQ(climbing * Vector3::Forward(), Vector3::Up());
    EXPECT_NEAR(Vector3::Dot(climbing * Vector3::Up(), Vector3::Up()), 0.0f, 1e-5f);
    EXPECT_NEAR((climbing * Vector3::Up()).Magnitude(), 1.0f, 1e-5f);
}

TEST(VertexPathTest, APathFoldedOntoOnePointStillAnswers) {
    const Vector3 p{3, 4, 5};
    // All four points coincide, so the length is zero and dividing by it would give NaN. Queries
    // must still return the point, parameter 0 and a direction of unit length, whichever way that
    // points.
    const VertexPath dot(engine::BezierPath({p, p, p, p}));
    EXPECT_EQ(dot.Length(), 0.0f);
    EXPECT_EQ(dot.GetPointAtTime(0.5f), p);
    EXPECT_EQ(dot.GetPointAtDistance(3.0f), p);
    EXPECT_EQ(dot.GetClosestTimeOnPath({0, 0, 0}), 0.0f);
    EXPECT_EQ(dot.GetClosestPointOnPath({0, 0, 0}), p);
    EXPECT_NEAR(dot.GetDirection(0.5f).Magnitude(), 1.0f, 1e-6f);
}

TEST(VertexPathTest, PolylinePathsNeedTwoVertices) {
    EXPECT_THROW(VertexPath(std::vector<Vector3>{{0, 0, 0}}, false), std::invalid_argument);
    // The sides are 3 and 4 long, 7 in all. Parameter 0.2 is 1.4 along, on the first side; 0.8 is
    // 5.6 along, past the corner at 3.
    const VertexPath line(std::vector<Vector3>{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, false);
    EXPECT_EQ(line.Length(), 7.0f);
    EXPECT_EQ(line.GetDirection(0.2f), Vector3::Right());
    EXPECT_EQ(line.GetDirection(0.8f), Vector3::Up());
}

}  // namespace
