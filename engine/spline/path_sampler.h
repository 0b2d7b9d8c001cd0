#pragma once

#include <vector>

#include "engine/math/vector3.h"
#include "engine/spline/bezier_path.h"

namespace engine {

// How finely a Bezier path is sampled into a vertex path.
struct VertexPathSettings {
    // The most the curve may turn over one polyline segment, in degrees (at least 0.05).
    float maxAngleError = 0.5f;
    // Pieces of curve shorter than twice this, in world units, are not split further.
    float minVertexSpacing = 0.0f;
};

// A polyline and the unit direction of travel at both ends of each of its segments. Inside a
// Bezier segment the two agree where segments meet; at a sharp anchor they differ, so the
// direction turns at the corner instead of being smeared along the segments next to it.
struct SampledPolyline {
    std::vector<Vector3> points;
    // Segment i's start direction at 2i, its end direction at 2i + 1.
    std::vector<Vector3> segmentTangents;
};

// Samples each segment of `path` by halving its parameter range until no piece turns by more
// than the angle error. Straight segments give just their two anchors. A closed path does not
// repeat its first anchor at the end: its last polyline segment leads back to vertex 0.
SampledPolyline SampleBezierPath(const BezierPath& path, const VertexPathSettings& settings);

// The directions of a polyline given by its vertices: each segment's own direction.
std::vector<Vector3> PolylineSegmentTangents(const std::vector<Vector3>& points, bool closed);

// A unit vector along v, computed in double so that short vectors keep their direction; zero
// only for the zero vector.
Vector3 UnitOrZero(Vector3 v);

}  // namespace engine
