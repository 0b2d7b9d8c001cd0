#pragma once

#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/spline/bezier_path.h"
#include "engine/spline/path_sampler.h"
#include "engine/spline/segment_tree.h"

namespace engine {

class Transform;

// How a parameter outside [0, 1] (or a distance outside [0, Length()]) reads the path. Values
// inside the range always address the path as they are, so 1 is the end of an open path in
// every mode.
enum class EndOfPathInstruction {
    Loop,     // wraps around: t - floor(t)
    Reverse,  // goes back and forth: 1.25 reads 0.75, 2.25 reads 0.25
    Stop,     // held at the nearest end
};

// A Bezier path sampled into a polyline in world space, for fast queries by parameter, distance
// and position. The parameter t runs from 0 at the start to 1 at the end in proportion to the
// distance along the polyline. A closed path's last polyline segment joins its last vertex back
// to its first, so t = 1 is the first vertex again.
//
// It is an engine object so that links to it read none once its path component replaces it;
// the vertex path itself never changes after it is built.
class VertexPath : public Object {
public:
    // Samples `path`, whose points are mapped to world space through `space` as it is now (or
    // taken as world points when there is none).
    explicit VertexPath(const BezierPath& path, const VertexPathSettings& settings = {},
                        const Transform* space = nullptr);
    // A path given directly by its world-space vertices (at least two).
    VertexPath(std::vector<Vector3> vertices, bool closed);

    bool IsClosedLoop() const { return closed_; }
    float Length() const { return length_; }

    int NumPoints() const { return static_cast<int>(points_.size()); }
    // Polyline segments: NumPoints() - 1 for an open path, NumPoints() for a closed one.
    int NumSegments() const { return tree_.SegmentCount(); }
    std::span<const Vector3> Points() const { return points_; }
    Vector3 GetPoint(int index) const;
    // Per vertex: the distance along the path from the start, and the parameter (that distance
    // over Length()).
    std::span<const float> CumulativeLengths() const { return {distances_.data(), points_.size()}; }
    std::span<const float> Times() const { return {times_.data(), points_.size()}; }

    // The parameter of the nearest point of the polyline, in [0, 1]. Allocates nothing.
    float GetClosestTimeOnPath(Vector3 position) const;
    Vector3 GetClosestPointOnPath(Vector3 position) const;
    float GetClosestDistanceAlongPath(Vector3 position) const;
    // The same answers found by measuring every segment; kept to check the index against.
    float GetClosestTimeOnPathByScan(Vector3 position) const;
    Vector3 GetClosestPointOnPathByScan(Vector3 position) const;

    Vector3 GetPointAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // The unit tangent, pointing from start towards end whatever the end mode.
    Vector3 GetDirection(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Vector3 GetNormal(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // Forward along the tangent, up along the normal: world up as far as the slope allows.
    Quaternion GetRotation(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

    Vector3 GetPointAtDistance(float distance,
                               EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Vector3 GetDirectionAtDistance(float distance,
                                   EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Quaternion GetRotationAtDistance(float distance,
                                     EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

    // t read through an end mode into [0, 1]. A t that is not a number reads as 0.
    static float ApplyEndOfPath(float t, EndOfPathInstruction end);

private:
    // A place on the polyline: segment i, a fraction of the way to its end vertex.
    struct Place {
        int segment = 0;
        float fraction = 0;
    };

    void Finish();
    Place PlaceAtTime(float t, EndOfPathInstruction end) const;
    int EndVertex(int segment) const { return (segment + 1) % NumPoints(); }
    float TimeOf(const SegmentTree::Hit& hit) const;
    Vector3 PointOf(int segment, double fraction) const;
    // A direction-like value held at both ends of each segment, blended at a place.
    Vector3 Blend(const std::vector<Vector3>& atSegmentEnds, Place place) const;
    float TimeAtDistance(float distance) const;

    bool closed_ = false;
    float length_ = 0;
    std::vector<Vector3> points_;
    // At both ends of each segment (2i and 2i + 1): the unit direction of travel and the up
    // vector of the rotation there.
    std::vector<Vector3> tangents_;
    std::vector<Vector3> normals_;
    // One entry per segment end: a closed path has an extra one for the return to vertex 0.
    std::vector<float> distances_;
    std::vector<float> times_;
    SegmentTree tree_;
};

}  // namespace engine
