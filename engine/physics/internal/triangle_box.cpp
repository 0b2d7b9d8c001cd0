#include "engine/physics/internal/triangle_box.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {
namespace {

const btVector3 kBoxAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Whether the projections of the triangle and the box onto `axis` overlap.
bool OverlapOn(const btVector3& axis, const btVector3 (&t)[3], const btVector3& half) {
    const float p0 = axis.dot(t[0]), p1 = axis.dot(t[1]), p2 = axis.dot(t[2]);
    const float r = half.x() * std::fabs(axis.x()) + half.y() * std::fabs(axis.y()) +
                    half.z() * std::fabs(axis.z());
    return std::min({p0, p1, p2}) <= r && std::max({p0, p1, p2}) >= -r;
}

}  // namespace

bool TriangleMeetsBox(const btVector3 (&t)[3], const btVector3& half) {
    for (int axis = 0; axis < 3; ++axis) {
        const float low = std::min({t[0][axis], t[1][axis], t[2][axis]});
        const float high = std::max({t[0][axis], t[1][axis], t[2][axis]});
        if (low > half[axis] || high < -half[axis]) return false;
    }
    const btVector3 edges[3] = {t[1] - t[0], t[2] - t[1], t[0] - t[2]};
    if (!OverlapOn(edges[0].cross(edges[1]), t, half)) return false;
    for (const btVector3& edge : edges) {
        for (const btVector3& boxAxis : kBoxAxes) {
            if (!OverlapOn(boxAxis.cross(edge), t, half)) return false;
        }
    }
    return true;
}

TriangleBoxScreen::TriangleBoxScreen(const btVector3 (&corners)[3], const btVector3& half,
                                     float extent) {
    // About 170 times a float's rounding: far more than the few roundings either test makes.
    rounding_ = 1e-5f * extent;
    btVector3 low = corners[0], high = corners[0];
    for (const btVector3& corner : corners) {
        low.setMin(corner);
        high.setMax(corner);
    }
    const btVector3 reach = high - low + 2 * half;
    span_ = reach.x() + reach.y() + reach.z();
    const btVector3 edges[3] = {corners[1] - corners[0], corners[2] - corners[1],
                                corners[0] - corners[2]};
    const auto length = [](const btVector3& v) {
        return std::fabs(v.x()) + std::fabs(v.y()) + std::fabs(v.z());
    };
    // The plane first: it rejects the boxes above and below a flat triangle, the crossings
    // then the ones beside it. A crossing of two rounded vectors drifts by their lengths.
    Add(edges[0].cross(edges[1]), 2 * (length(edges[0]) + length(edges[1])), corners, half);
    for (const btVector3& edge : edges) {
        for (const btVector3& boxAxis : kBoxAxes) Add(boxAxis.cross(edge), 2, corners, half);
    }
}

void TriangleBoxScreen::Add(const btVector3& axis, float drift, const btVector3 (&corners)[3],
                            const btVector3& half) {
    const float p0 = axis.dot(corners[0]), p1 = axis.dot(corners[1]), p2 = axis.dot(corners[2]);
    const btVector3 size = axis.absolute();
    Axis& a = axes_[count_++];
    a.axis = axis;
    a.low = std::min({p0, p1, p2});
    a.high = std::max({p0, p1, p2});
    // The box's own half projection, then the rounding of the projections here and there, and
    // the other test's axis drifting over the corners' distance from the box.
    a.reach = half.dot(size) + rounding_ * (size.x() + size.y() + size.z() + drift * span_);
}

}  // namespace engine::detail
