#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

// Nearest-segment queries over a fixed polyline, answered through a bounding-box tree built once:
// four-way nodes over leaves of eight segments.
//
// The tree must give the very answer of a plain scan over every segment, because callers compare
// parameters across paths and frames: the same segment, the same fraction along it, ties going to
// the lowest segment index. Both ways therefore measure segments with the same arithmetic on the
// same values (in double precision), and the tree skips a box only when it is farther than the
// best segment so far by more than any rounding of those measurements, or of the box distance
// (in float), could explain.
class SegmentTree {
public:
    struct Hit {
        int segment = 0;
        // Where along the segment the nearest point lies, in [0, 1].
        double fraction = 0;
        double distanceSq = 0;
    };

    SegmentTree() = default;
    // Segment i runs from points[i] to points[(i + 1) % size]; a closed polyline has as many
    // segments as points, an open one one fewer.
    SegmentTree(std::span<const Vector3> points, bool closed);

    int SegmentCount() const { return segmentCount_; }

    // The nearest segment to `position`. Allocates nothing. A position that is not finite gets
    // segment 0 at fraction 0, as there is no nearest point to it; one so far out (beyond 1e18)
    // that float box distances would overflow is measured by the scan.
    Hit Nearest(Vector3 position) const;
    // The same answer by measuring every segment in index order; the reference for the tree.
    Hit NearestByScan(Vector3 position) const;

private:
    static constexpr int kLeafSize = 8;  // measured two at a time
    static_assert(kLeafSize % 2 == 0);

    // Segments as measured: start point, start-to-end vector, 1 / squared length (0 for a
    // segment of no length), one array per component so that a run of them is measured at once.
    // Padded to an even length.
    struct SegmentColumns {
        std::vector<double> sx, sy, sz, dx, dy, dz, inverseLengthSq;
    };
    // The segments of one leaf, laid out like SegmentColumns. A leaf with fewer than
    // kLeafSize segments repeats its last one, which can never beat itself.
    struct alignas(64) LeafBlock {
        double sx[kLeafSize], sy[kLeafSize], sz[kLeafSize];
        double dx[kLeafSize], dy[kLeafSize], dz[kLeafSize];
        double inverseLengthSq[kLeafSize];
        std::int32_t index[kLeafSize];
    };
    // A subtree: the leaf blocks_[first] (with count real segments), the inner node
    // nodes_[first] when count is 0, or nothing when count is -1.
    struct ChildRef {
        std::int32_t first;
        std::int32_t count;
    };
    using Float4 = float __attribute__((vector_size(16)));
    // An inner node holds the boxes of its (up to) four children side by side, so that one visit
    // measures all four at once. Float boxes are exact, as the corners are float points.
    struct alignas(64) Node {
        Float4 min[3];
        Float4 max[3];
        ChildRef child[4];
    };
    struct Box {
        Vector3 min, max;
    };
    // The binary tree the four-way nodes are gathered from.
    struct Split {
        ChildRef child[2];
        Box childBox[2];
    };

    // Builds the binary subtree over order[first, first + count), returning it and its box.
    ChildRef BuildSplits(int first, int count, std::vector<std::int32_t>& order,
                         const std::vector<Box>& boxes, std::vector<Split>& splits, Box& box);
    // The four-way node gathering a split's children, or their children where they split again.
    ChildRef Gather(ChildRef split, const std::vector<Split>& splits);
    void AddLeaf(const std::int32_t* segments, int count);
    // How much farther than the best a segment must be before rounding cannot have put it there.
    double PruneMargin(const double p[3]) const;

    int segmentCount_ = 0;
    SegmentColumns segments_;  // in segment order, for the scan
    std::vector<LeafBlock> blocks_;
    std::vector<Node> nodes_;
    ChildRef root_{0, 0};
    double extent_ = 0;  // largest coordinate magnitude of any point
};

}  // namespace engine
