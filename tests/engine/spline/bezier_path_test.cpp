/*
 * Checks Bezier paths from three sides: how a flat point list divides into segments, how curves
 * are evaluated and fitted through anchors, and how a path travels to and from JSON. The geometry
 * tests mostly take their points from one generator whose points all differ, so an index slip
 * shows up as a wrong value. The content tests share a fixture that reads JSON into a fresh path
 * and lets a refusal escape as an exception, which the refusal test then takes apart.
 */
#include "engine/spline/bezier_path.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/content/content_io.h"
#include "engine/runtime/engine.h"
#include "test_paths.h"

namespace {

using engine::BezierPath;
using engine::BezierSegment;
using engine::CubicBezier;
using engine::Vector3;

// Point i is (i, i * i, 0), so a point's value tells its index: point 6 is (6, 36, 0).
std::vector<Vector3> Numbered(int count) {
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) points.push_back({float(i), float(i * i), 0});
    return points;
}

TEST(BezierPathTest, SegmentsAreFourConsecutivePointsAndALoopClosesOnTheFirstAnchor) {
    const BezierPath open(Numbered(7));
    EXPECT_FALSE(open.IsClosed());
    // Seven points put anchors at 0, 3 and 6, with two controls between neighbours: (7 - 1) / 3 =
    // 2 segments.
    EXPECT_EQ(open.NumAnchors(), 3);
    EXPECT_EQ(open.NumSegments(), 2);
    EXPECT_EQ(open.GetAnchor(2), (Vector3{6, 36, 0}));
    // Segment 1 begins at point 3, the anchor on which segment 0 ends; neighbours share that point
    // rather than storing it twice.
    const BezierSegment second = open.GetPointsInSegment(1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(second[k], open.GetPoint(3 + k));

    // A loop doesn't repeat its first anchor at the end: nine points make 9 / 3 = 3 segments, and
    // the last takes points 6, 7 and 8, then point 0.
    const BezierPath loop(Numbered(9), true);
    EXPECT_EQ(loop.NumAnchors(), 3);
    EXPECT_EQ(loop.NumSegments(), 3);
    EXPECT_EQ(loop.FirstAnchor(), (Vector3{0, 0, 0}));
    const BezierSegment closing = loop.GetPointsInSegment(2);
    EXPECT_EQ(closing[0], loop.GetPoint(6));
    EXPECT_EQ(closing[2], loop.GetPoint(8));
    EXPECT_EQ(closing[3], loop.GetPoint(0));

    // Three segments have indices 0 to 2. Even on a loop, an index past the end throws instead of
    // wrapping round.
    EXPECT_THROW(loop.GetPointsInSegment(3), std::out_of_range);
    EXPECT_THROW(open.GetPoint(-1), std::out_of_range);
}

TEST(BezierPathTest, PointCountsMustFitAnchorControlControlAnchor) {
    struct Case {
        int count;
        bool closed;
        bool valid;
    };
    // Open paths need 3n + 1 points with n at least 1, closed ones 3n with n at least 2. Three
    // closed points are therefore refused although they divide by three: they would be one segment
    // returning to its own start.
    const Case cases[] = {
        {0, false, false}, {1, false, false}, {3, false, false}, {4, false, true},
        {5, false, false}, {6, false, false}, {7, false, true},  {3, true, false},
        {4, true, false},  {6, true, true},   {7, true, false},  {9, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " points, closed " << c.closed);
        // CountError gives something that tests false when the count fits. The constructor must
        // agree with it in both directions, which the branches below check.
        EXPECT_EQ(!BezierPath::CountError(std::size_t(c.count), c.closed), c.valid);
        if (c.valid) {
            EXPECT_NO_THROW(BezierPath(Numbered(c.count), c.closed));
        } else {
            EXPECT_THROW(BezierPath(Numbered(c.count), c.closed), std::invalid_argument);
        }
    }
    // Four points are a valid open count, so the NaN alone must cause the throw.
    std::vector<Vector3> broken = Numbered(4);
    broken[2].y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(BezierPath(broken, false), std::invalid_argument);
}

TEST(BezierPathTest, CubicEvaluationMatchesTheBernsteinForm) {
    const BezierSegment s{Vector3{0, 0, 0}, Vector3{1, 2, 0}, Vector3{3, 2, 1}, Vector3{4, 0, 2}};
    // The ends must give back the anchors themselves, so that segments sharing an anchor meet
    // there without a gap.
    EXPECT_TRUE(ExactlyEquals(CubicBezier::EvaluatePoint(s, 0), s[0]));
    EXPECT_TRUE(ExactlyEquals(CubicBezier::EvaluatePoint(s, 1), s[3]));
    // Halfway the weights are 1/8, 3/8, 3/8 and 1/8, which gives (2, 1.5, 0.625) here.
    EXPECT_EQ(CubicBezier::EvaluatePoint(s, 0.5f), (s[0] + 3 * s[1] + 3 * s[2] + s[3]) / 8.0f);
    EXPECT_EQ(CubicBezier::EvaluatePoint(s, 1.5f), s[3]) << "t is clamped";
    // The end derivatives are three times the first and last control legs: (3, 6, 0) and (3, -6,
    // 3).
    EXPECT_EQ(CubicBezier::EvaluateDerivative(s, 0), 3 * (s[1] - s[0]));
    EXPECT_EQ(CubicBezier::EvaluateDerivative(s, 1), 3 * (s[3] - s[2]));
    EXPECT_EQ(CubicBezier::EvaluateSecondDerivative(s, 0), 6 * (s[2] - 2 * s[1] + s[0]));
}

TEST(BezierPathTest, ThroughAnchorsPassesEveryAnchorSmoothly) {
    const std::vector<Vector3> anchors{{0, 0, 0}, {10, 0, 5}, {20, 2, 0}, {30, 0, 10}};
    for (bool closed : {false, true}) {
        const BezierPath path = BezierPath::ThroughAnchors(anchors, closed);
        ASSERT_EQ(path.NumAnchors(), 4);
        EXPECT_EQ(path.NumSegments(), closed ? 4 : 3);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(path.GetAnchor(i), anchors[std::size_t(i)]);
        // At an interior anchor the incoming and outgoing controls lie on one line through it.
        const Vector3 in = path.GetAnchor(1) - path.GetPoint(2);
        // Anchor 1 is point 3, so points 2 and 4 are its controls. Both differences point along
        // the direction of travel, and an angle near zero means no kink; their lengths may differ.
        const Vector3 out = path.GetPoint(4) - path.GetAnchor(1);
        EXPECT_NEAR(Vector3::Angle(in, out), 0.0f, 0.05f);
    }
    EXPECT_THROW(BezierPath::ThroughAnchors(std::vector<Vector3>{{1, 2, 3}}),
                 std::invalid_argument);
}

class BezierPathContentTest : public ::testing::Test {
protected:
    engine::Engine engine;

    // The file name given to the reader is the one a ContentError reports from File().
    BezierPath Read(const engine::Json& json) {
        BezierPath path;
        engine::ContentReader reader(engine, "test.json");
        engine::Codec<BezierPath>::Read(path, json, reader);
        return path;
    }
};

TEST_F(BezierPathContentTest, RoundTripsThroughItsContentForm) {
    const BezierPath original = spline_test::CirclePath(12.5f);
    engine::Json json;
    engine::ContentWriter writer(engine);
    engine::Codec<BezierPath>::Write(original, json, writer);
    EXPECT_EQ(json["closed"], true);
    EXPECT_EQ(json["points"].size(), 12u);

    // Going through dump and parse tests the text form, including how the numbers survive being
    // printed, and not just the JSON tree in memory.
    EXPECT_EQ(Read(engine::Json::parse(json.dump())), original);
    const BezierPath typed =
        Read(engine::Json::parse(R"({"points": [[0,0,0],[0,0,1],[0,0,2],[0,0,3]]})"));
    EXPECT_FALSE(typed.IsClosed()) << "\"closed\" may be left out";
    EXPECT_EQ(typed.NumSegments(), 1);
}

TEST_F(BezierPathContentTest, RefusesMalformedPathsSayingWhereAndWhy) {
    struct Case {
        const char* json;
        const char* path;
        const char* reason;
    };
    // The path is a JSON pointer to the offending value, empty for the document itself, and the
    // reason need only be part of the message. In the "loop" case the empty point list is invalid
    // too, so the case also fixes that the unknown field is reported first.
    const Case cases[] = {
        {R"({"points": [[0,0,0],[0,0,1],[0,0,2],[0,0,3],[0,0,4]]})", "/points",
         "an open path has three points per segment and its last anchor (anchor, control, "
         "control, anchor, ...): 4, 7, 10 ... points, got 5"},
        {R"({"points": [[0,0,0],[0,0,1],[0,0,2],[0,0,3]], "closed": true})", "/points",
         "6, 9, 12 ... points, got 4"},
        {R"({"closed": false})", "", "needs its \"points\""},
        {R"({"points": [[0,0,0],[0,0,1],[0,0],[0,0,3]]})", "/points/2",
         "expected a list of 3 numbers, got a list of 2"},
        {R"({"points": [], "loop": true})", "/loop", "unknown field 'loop' of a BezierPath"},
        {R"([[0,0,0]])", "", "expected a path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Read(engine::Json::parse(c.json));
            // This records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::ContentError& error) {
            EXPECT_EQ(error.File(), "test.json");
            EXPECT_EQ(error.JsonPath(), c.path);
            EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.Reason();
        }
    }
}

}  // namespace
