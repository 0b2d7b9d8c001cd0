#include "engine/spline/segment_tree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {
namespace {

// Four-way nodes over leaves of eight stay below 16 levels for any int-sized polyline, and a
// query leaves at most three entries a level on its stack.
constexpr int kStackSize = 64;
// Double rounding in a segment's distance is a few 1e-16 of the squared scale; this is far above
// that and far below any distance that matters for pruning.
constexpr double kRelativeMargin = 1e-12;
// Float box distances overestimate by a few 1e-7 at most; a box is kept up to this much beyond
// the bound.
constexpr double kFloatSlack = 1e-5;
// Beyond this, squared float distances could overflow; such positions are answered by the scan.
constexpr double kFloatBoxLimit = 1e18;

bool IsFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

SegmentTree::Hit NoHit() {
    return {0, 0.0, std::numeric_limits<double>::infinity()};
}

// The float that no float box distance within `bound` can exceed.
float FloatBoundAbove(double bound) {
    const double widened = bound * (1.0 + kFloatSlack);
    if (!(widened < std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    // One step up, in case the conversion rounded down.
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(static_cast<float>(widened)) + 1u);
}

// Two doubles at once where the target has them (and still correct where it does not).
using Double2 = double __attribute__((vector_size(16)));
using Mask2 = std::int64_t __attribute__((vector_size(16)));

inline Double2 Load2(const double* from) {
    Double2 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

inline Double2 Abs2(Double2 x) {
    return reinterpret_cast<Double2>(reinterpret_cast<Mask2>(x) &
                                     std::numeric_limits<std::int64_t>::max());
}

// The squared distances from p to two segments and the fractions along them of the nearest
// points. The scan and the leaves both measure this way, so their answers agree to the bit; and
// the clamps are selects rather than jumps, which would guess wrong here half the time.
inline void MeasureLanes(const double* sx, const double* sy, const double* sz, const double* dx,
                         const double* dy, const double* dz, const double* inverseLengthSq,
                         const double p[3], double* distanceSq, double* fraction) {
    const Double2 one = Double2{} + 1.0;
    const Double2 rx = p[0] - Load2(sx);
    const Double2 ry = p[1] - Load2(sy);
    const Double2 rz = p[2] - Load2(sz);
    const Double2 ddx = Load2(dx), ddy = Load2(dy), ddz = Load2(dz);
    const Double2 along = (rx * ddx + ry * ddy + rz * ddz) * Load2(inverseLengthSq);
    const Double2 positive = (along + Abs2(along)) * 0.5;  // max(along, 0), exactly
    const Double2 f = one < positive ? one : positive;     // std::min(positive, 1.0)
    const Double2 cx = rx - ddx * f;
    const Double2 cy = ry - ddy * f;
    const Double2 cz = rz - ddz * f;
    const Double2 d = cx * cx + cy * cy + cz * cz;
    std::memcpy(distanceSq, &d, sizeof d);
    std::memcpy(fraction, &f, sizeof f);
}

}  // namespace

SegmentTree::SegmentTree(std::span<const Vector3> points, bool closed) {
    const std::size_t n = points.size();
    const std::size_t count = n < 2 ? 0 : (closed ? n : n - 1);
    std::vector<Box> boxes;
    boxes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 a = points[i];
        const Vector3 b = points[(i + 1) % n];
        const double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        segments_.sx.push_back(a.x);
        segments_.sy.push_back(a.y);
        segments_.sz.push_back(a.z);
        segments_.dx.push_back(d[0]);
        segments_.dy.push_back(d[1]);
        segments_.dz.push_back(d[2]);
        segments_.inverseLengthSq.push_back(lengthSq > 0 ? 1.0 / lengthSq : 0.0);
        for (int k = 0; k < 3; ++k) {
            extent_ = std::max({extent_, std::fabs(double(a[k])), std::fabs(double(b[k]))});
        }
        boxes.push_back({Vector3::Min(a, b), Vector3::Max(a, b)});
    }
    segmentCount_ = static_cast<int>(count);
    if (count == 0) return;
    if (count % 2 == 1) {
        // The scan measures in pairs; the last pair's second is a copy it ignores.
        for (auto* column : {&segments_.sx, &segments_.sy, &segments_.sz, &segments_.dx,
                             &segments_.dy, &segments_.dz, &segments_.inverseLengthSq}) {
            column->push_back(column->back());
        }
    }
    std::vector<std::int32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::int32_t>(i);
    std::vector<Split> splits;
    splits.reserve(count / kLeafSize * 2 + 1);
    blocks_.reserve(count / kLeafSize * 2 + 1);
    Box all;
    root_ = Gather(BuildSplits(0, static_cast<int>(count), order, boxes, splits, all), splits);
}

void SegmentTree::AddLeaf(const std::int32_t* segments, int count) {
    LeafBlock& block = blocks_.emplace_back();
    for (int lane = 0; lane < kLeafSize; ++lane) {
        const std::size_t i = static_cast<std::size_t>(segments[std::min(lane, count - 1)]);
        block.sx[lane] = segments_.sx[i];
        block.sy[lane] = segments_.sy[i];
        block.sz[lane] = segments_.sz[i];
        block.dx[lane] = segments_.dx[i];
        block.dy[lane] = segments_.dy[i];
        block.dz[lane] = segments_.dz[i];
        block.inverseLengthSq[lane] = segments_.inverseLengthSq[i];
        block.index[lane] = static_cast<std::int32_t>(i);
    }
}

SegmentTree::ChildRef SegmentTree::BuildSplits(int first, int count,
                                               std::vector<std::int32_t>& order,
                                               const std::vector<Box>& boxes,
                                               std::vector<Split>& splits, Box& box) {
    box = boxes[static_cast<std::size_t>(order[first])];
    Vector3 centreMin = (box.min + box.max) * 0.5f;
    Vector3 centreMax = centreMin;
    for (int i = first; i < first + count; ++i) {
        const Box& b = boxes[static_cast<std::size_t>(order[i])];
        box = {Vector3::Min(box.min, b.min), Vector3::Max(box.max, b.max)};
        const Vector3 centre = (b.min + b.max) * 0.5f;
        centreMin = Vector3::Min(centreMin, centre);
        centreMax = Vector3::Max(centreMax, centre);
    }
    if (count <= kLeafSize) {
        AddLeaf(order.data() + first, count);
        return {static_cast<std::int32_t>(blocks_.size() - 1), count};
    }

    // Split at the median along the widest spread of segment centres.
    const Vector3 spread = centreMax - centreMin;
    const int axis =
        spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    const int half = count / 2;
    auto centreOf = [&](std::int32_t segment) {
        const Box& b = boxes[static_cast<std::size_t>(segment)];
        return b.min[axis] + b.max[axis];
    };
    std::nth_element(order.begin() + first, order.begin() + first + half,
                     order.begin() + first + count,
                     [&](std::int32_t a, std::int32_t b) { return centreOf(a) < centreOf(b); });
    Split split;
    split.child[0] = BuildSplits(first, half, order, boxes, splits, split.childBox[0]);
    split.child[1] =
        BuildSplits(first + half, count - half, order, boxes, splits, split.childBox[1]);
    splits.push_back(split);
    return {static_cast<std::int32_t>(splits.size() - 1), 0};
}

SegmentTree::ChildRef SegmentTree::Gather(ChildRef ref, const std::vector<Split>& splits) {
    if (ref.count != 0) return ref;  // a single leaf
    const Split& split = splits[static_cast<std::size_t>(ref.first)];
    ChildRef children[4];
    Box childBoxes[4];
    int gathered = 0;
    for (int side = 0; side < 2; ++side) {
        const ChildRef child = split.child[side];
        if (child.count != 0) {
            children[gathered] = child;
            childBoxes[gathered++] = split.childBox[side];
            continue;
        }
        const Split& below = splits[static_cast<std::size_t>(child.first)];
        for (int k = 0; k < 2; ++k) {
            children[gathered] = below.child[k];
            childBoxes[gathered++] = below.childBox[k];
        }
    }
    const std::size_t index = nodes_.size();
    nodes_.emplace_back();
    const float inf = std::numeric_limits<float>::infinity();
    for (int slot = 0; slot < 4; ++slot) {
        // An empty slot's box is inside out, so no position is near it.
        ChildRef child{0, -1};
        Box box{{inf, inf, inf}, {-inf, -inf, -inf}};
        if (slot < gathered) {
            child = Gather(children[slot], splits);
            box = childBoxes[slot];
        }
        Node& node = nodes_[index];
        node.child[slot] = child;
        for (int k = 0; k < 3; ++k) {
            node.min[k][slot] = box.min[k];
            node.max[k][slot] = box.max[k];
        }
    }
    return {static_cast<std::int32_t>(index), 0};
}

double SegmentTree::PruneMargin(const double p[3]) const {
    const double scale = extent_ + std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
    return kRelativeMargin * scale * scale;
}

SegmentTree::Hit SegmentTree::NearestByScan(Vector3 position) const {
    if (segmentCount_ == 0 || !IsFinite(position)) return NoHit();
    const double p[3] = {position.x, position.y, position.z};
    const SegmentColumns& c = segments_;
    Hit best = NoHit();
    for (int i = 0; i < segmentCount_; i += 2) {
        double distancesSq[2], fractions[2];
        MeasureLanes(&c.sx[i], &c.sy[i], &c.sz[i], &c.dx[i], &c.dy[i], &c.dz[i],
                     &c.inverseLengthSq[i], p, distancesSq, fractions);
        for (int lane = 0; lane < 2 && i + lane < segmentCount_; ++lane) {
            if (distancesSq[lane] < best.distanceSq)
                best = {i + lane, fractions[lane], distancesSq[lane]};
        }
    }
    return best;
}

SegmentTree::Hit SegmentTree::Nearest(Vector3 position) const {
    if (blocks_.empty() || !IsFinite(position)) return NoHit();
    const double p[3] = {position.x, position.y, position.z};
    if (std::max({extent_, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}) > kFloatBoxLimit) {
        return NearestByScan(position);
    }
    const double margin = PruneMargin(p);
    const Float4 px = Float4{} + position.x;
    const Float4 py = Float4{} + position.y;
    const Float4 pz = Float4{} + position.z;
    struct Pending {
        ChildRef ref;
        float distanceSq;
    };
    Pending stack[kStackSize];
    int top = 0;
    stack[top++] = {root_, 0.0f};
    // Any real segment is nearer than this, so the first leaf always takes over.
    Hit best{-1, 0.0, std::numeric_limits<double>::max()};
    float bound = FloatBoundAbove(best.distanceSq + margin);
    while (top > 0) {
        Pending pending = stack[--top];
        if (pending.distanceSq > bound) continue;
        // Down the nearest box at once, leaving the others within the bound for later.
        while (pending.ref.count == 0) {
            const Node& node = nodes_[static_cast<std::size_t>(pending.ref.first)];
            const Float4 zero{};
            Float4 gx = node.min[0] - px > px - node.max[0] ? node.min[0] - px : px - node.max[0];
            Float4 gy = node.min[1] - py > py - node.max[1] ? node.min[1] - py : py - node.max[1];
            Float4 gz = node.min[2] - pz > pz - node.max[2] ? node.min[2] - pz : pz - node.max[2];
            gx = gx > zero ? gx : zero;
            gy = gy > zero ? gy : zero;
            gz = gz > zero ? gz : zero;
            const Float4 d = gx * gx + gy * gy + gz * gz;
            // Slots farthest first: the nearest is taken now, the next nearest popped next.
            int order[4] = {0, 1, 2, 3};
            auto swapIfNearer = [&](int a, int b) {
                if (d[order[a]] < d[order[b]]) std::swap(order[a], order[b]);
            };
            swapIfNearer(0, 1);
            swapIfNearer(2, 3);
            swapIfNearer(0, 2);
            swapIfNearer(1, 3);
            swapIfNearer(1, 2);
            for (int k = 0; k < 3; ++k) {
                stack[top] = {node.child[order[k]], d[order[k]]};
                top += d[order[k]] <= bound ? 1 : 0;
            }
            const int nearest = order[3];
            pending = {node.child[nearest], d[nearest]};
            if (pending.distanceSq > bound) break;
        }
        if (pending.ref.count <= 0 || pending.distanceSq > bound) continue;

        const LeafBlock& block = blocks_[static_cast<std::size_t>(pending.ref.first)];
        double distancesSq[kLeafSize], fractions[kLeafSize];
        for (int lane = 0; lane < kLeafSize; lane += 2) {
            MeasureLanes(block.sx + lane, block.sy + lane, block.sz + lane, block.dx + lane,
                         block.dy + lane, block.dz + lane, block.inverseLengthSq + lane, p,
                         distancesSq + lane, fractions + lane);
        }
        double nearest = distancesSq[0];
        for (int lane = 1; lane < kLeafSize; ++lane) nearest = std::min(nearest, distancesSq[lane]);
        if (nearest > best.distanceSq) continue;
        // The scan keeps the first of equal distances: the lowest index.
        int lowest = -1;
        for (int lane = 0; lane < kLeafSize; ++lane) {
            if (distancesSq[lane] == nearest &&
                (lowest < 0 || block.index[lane] < block.index[lowest])) {
                lowest = lane;
            }
        }
        if (nearest < best.distanceSq || block.index[lowest] < best.segment) {
            best = {block.index[lowest], fractions[lowest], nearest};
            bound = FloatBoundAbove(best.distanceSq + margin);
        }
    }
    return best;
}

}  // namespace engine
