#pragma once

#include <LinearMath/btVector3.h>

namespace engine::detail {

// The separating-axis test of a triangle against a box centred at the origin: the box's three
// axes, the triangle's plane, and the nine crossings of their edges. `t` is the triangle's
// corners relative to the box's centre, `half` the box's half extents.
bool TriangleMeetsBox(const btVector3 (&t)[3], const btVector3& half);

// A quick first look at the same axes for one triangle against many boxes of one size: each
// axis's projections of the triangle are worked out once, so a box costs a dot product an axis.
// The test above works in the box's frame and rounds otherwise, so this one allows for the
// rounding of both, generously, from `extent`, the largest coordinate of any corner or centre:
// it answers false only for a box the test above would reject too, and left to the boxes it
// lets through, that test files a triangle in exactly the boxes it would file it in alone.
class TriangleBoxScreen {
public:
    TriangleBoxScreen(const btVector3 (&corners)[3], const btVector3& half, float extent);

    bool MayMeet(const btVector3& centre) const {
        for (int k = 0; k < count_; ++k) {
            const Axis& a = axes_[k];
            const float s = a.axis.dot(centre);
            if (a.low - s > a.reach || a.high - s < -a.reach) return false;
        }
        return true;
    }

private:
    struct Axis {
        btVector3 axis;
        float low, high;  // the triangle's projections' extent
        float reach;      // the box's half projection, with the slack
    };
    // `drift` bounds how far the axis the test above finds may lie from this one, per unit of
    // rounding in a coordinate.
    void Add(const btVector3& axis, float drift, const btVector3 (&corners)[3],
             const btVector3& half);

    float rounding_ = 0;  // one coordinate's rounding, many times over
    float span_ = 0;      // the largest a corner lies from a box's centre, axis by axis summed

    Axis axes_[10];
    int count_ = 0;
};

}  // namespace engine::detail
