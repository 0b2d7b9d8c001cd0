// The indexed closest-point query must answer exactly as the scan over every segment does.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "engine/spline/vertex_path.h"
#include "support/alloc_counter.h"

namespace {

using engine::Vector3;
using engine::VertexPath;

bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool SameBits(Vector3 a, Vector3 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Counts the queries on which the index and the scan disagree, reporting the first.
int Disagreements(const VertexPath& path, const std::vector<Vector3>& queries) {
    int count = 0;
    for (Vector3 q : queries) {
        const float indexed = path.GetClosestTimeOnPath(q);
        const float scanned = path.GetClosestTimeOnPathByScan(q);
        const bool same =
            SameBits(indexed, scanned) &&
            SameBits(path.GetClosestPointOnPath(q), path.GetClosestPointOnPathByScan(q));
        if (!same && count++ == 0) {
            ADD_FAILURE() << "at " << q << " the index says " << indexed << ", the scan "
                          << scanned;
        }
    }
    return count;
}

Vector3 RandomPoint(std::mt19937& rng, float extent, float height) {
    std::uniform_real_distribution<float> across(-extent, extent);
    std::uniform_real_distribution<float> up(-height, height);
    return {across(rng), up(rng), across(rng)};
}

// Queries around the path, plus its own vertices and segment midpoints, where neighbouring
// segments are exactly as near as each other.
std::vector<Vector3> QueriesFor(const VertexPath& path, std::mt19937& rng, float extent) {
    std::vector<Vector3> queries;
    for (int i = 0; i < 1500; ++i) queries.push_back(RandomPoint(rng, extent, extent * 0.3f));
    for (int i = 0; i < path.NumSegments(); ++i) {
        const Vector3 a = path.GetPoint(i);
        const Vector3 b = path.GetPoint((i + 1) % path.NumPoints());
        queries.push_back(a);
        queries.push_back((a + b) * 0.5f);
    }
    return queries;
}

TEST(ClosestIndexTest, AgreesWithTheScanOnRandomSelfCrossingPaths) {
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 8; ++trial) {
        const bool closed = trial % 2 == 1;
        std::vector<Vector3> anchors;
        for (int i = 0; i < 15; ++i) anchors.push_back(RandomPoint(rng, 50, trial < 4 ? 0 : 10));
        const VertexPath path(engine::BezierPath::ThroughAnchors(anchors, closed), {4.0f, 0});
        SCOPED_TRACE(testing::Message()
                     << "trial " << trial << ", " << path.NumPoints() << " vertices");
        EXPECT_EQ(Disagreements(path, QueriesFor(path, rng, 70)), 0);
    }
}

TEST(ClosestIndexTest, AgreesWithTheScanWhereSegmentsTieExactly) {
    // Random walks on a small integer lattice retrace their own segments over and over, and
    // lattice queries sit at exactly equal distances from several of them.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> step(0, 5);
    for (int trial = 0; trial < 6; ++trial) {
        std::vector<Vector3> walk{{0, 0, 0}};
        while (walk.size() < 400) {
            Vector3 next = walk.back();
            const int s = step(rng);
            next[s % 3] += s < 3 ? 1.0f : -1.0f;
            if (std::abs(next.x) > 3 || std::abs(next.y) > (trial < 3 ? 0 : 2) ||
                std::abs(next.z) > 3) {
                continue;
            }
            walk.push_back(next);
        }
        const VertexPath path(walk, trial % 2 == 1);
        std::vector<Vector3> queries;
        for (float x = -4; x <= 4; x += 0.5f) {
            for (float y = -2; y <= 2; y += 0.5f) {
                for (float z = -4; z <= 4; z += 0.5f) queries.push_back({x, y, z});
            }
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        EXPECT_EQ(Disagreements(path, queries), 0);
    }
}

TEST(ClosestIndexTest, TiesGoToTheLowestSegment) {
    // There and back along the same line: both segments are exactly 1 from the query.
    const VertexPath once(std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, false);
    EXPECT_EQ(once.GetClosestTimeOnPath({5, 1, 0}), 0.25f);
    EXPECT_EQ(once.GetClosestTimeOnPathByScan({5, 1, 0}), 0.25f);

    // Forty passes over the same line, shifted so that the tree sorts them out of index order:
    // every query point is exactly as near to many of them.
    std::vector<Vector3> passes;
    for (int i = 0; i < 41; ++i) passes.push_back({i % 2 == 0 ? 0.0f : 10.0f, 0, 0});
    const VertexPath many(passes, false);
    for (float x = -1; x <= 11; x += 0.5f) {
        const Vector3 q{x, 0.5f, 0};
        EXPECT_EQ(many.GetClosestTimeOnPath(q), many.GetClosestTimeOnPathByScan(q)) << q;
        EXPECT_LE(many.GetClosestTimeOnPath(q), 1.0f / 40) << "the first pass wins at " << q;
    }
}

TEST(ClosestIndexTest, QueriesAllocateNothingAndUnplaceablePositionsReadTheStart) {
    const VertexPath path(engine::BezierPath::ThroughAnchors(
        std::vector<Vector3>{{0, 0, 0}, {40, 0, 10}, {0, 5, 60}, {-30, 0, 20}}, true));
    std::mt19937 rng(7);
    const long long before = AllocationCount();
    float sum = 0;
    for (int i = 0; i < 1000; ++i) {
        const Vector3 q = RandomPoint(rng, 80, 20);
        sum += path.GetClosestTimeOnPath(q) + path.GetClosestPointOnPath(q).x;
    }
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_TRUE(std::isfinite(sum));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Vector3 q : {Vector3{nan, 0, 0}, Vector3{0, std::numeric_limits<float>::infinity(), 0}}) {
        EXPECT_EQ(path.GetClosestTimeOnPath(q), 0.0f);
        EXPECT_EQ(path.GetClosestTimeOnPathByScan(q), 0.0f);
        EXPECT_EQ(path.GetClosestPointOnPath(q), path.GetPoint(0));
    }
    // Far away, the tree prunes on the same measure as the scan.
    const Vector3 far{3e30f, -1e30f, 2e30f};
    EXPECT_TRUE(SameBits(path.GetClosestTimeOnPath(far), path.GetClosestTimeOnPathByScan(far)));
}

}  // namespace
