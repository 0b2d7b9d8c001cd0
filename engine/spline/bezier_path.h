#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/content/codec.h"
#include "engine/math/vector3.h"

namespace engine {

// The four control points of one cubic Bezier segment: anchor, control, control, anchor.
using BezierSegment = std::array<Vector3, 4>;

// Evaluation of a single cubic segment. The parameter is clamped to [0, 1].
struct CubicBezier {
    static Vector3 EvaluatePoint(const BezierSegment& segment, float t);
    // The first derivative: the tangent, scaled by the speed of the parameter.
    static Vector3 EvaluateDerivative(const BezierSegment& segment, float t);
    static Vector3 EvaluateSecondDerivative(const BezierSegment& segment, float t);
    // A cheap length estimate between the chord and the control net, for choosing step counts.
    static float EstimateLength(const BezierSegment& segment);
};

// A path of cubic Bezier segments, authored as one list of points in the path object's local
// space: anchor, control, control, anchor, control, control, anchor ... An open path of n anchors
// has 3n - 2 points. A closed loop has 3n: after the last anchor come the two controls of the
// segment that leads back to the first anchor.
class BezierPath {
public:
    // A straight open path 10 units long along +z, so that a fresh path component has a shape.
    BezierPath();
    // Throws std::invalid_argument, saying what is wrong, when the count does not fit the form
    // or a point is not finite.
    explicit BezierPath(std::vector<Vector3> points, bool closed = false);

    // A smooth path through the anchors, its controls placed from the neighbouring anchors.
    static BezierPath ThroughAnchors(std::span<const Vector3> anchors, bool closed = false);

    // Why `count` points cannot form a path, or nothing when they can.
    static std::optional<std::string> CountError(std::size_t count, bool closed);

    bool IsClosed() const { return closed_; }

    int NumPoints() const { return static_cast<int>(points_.size()); }
    // Throws std::out_of_range for an index outside [0, NumPoints()).
    Vector3 GetPoint(int index) const;
    std::span<const Vector3> Points() const { return points_; }

    int NumAnchors() const { return (NumPoints() + (closed_ ? 0 : 2)) / 3; }
    Vector3 GetAnchor(int anchorIndex) const { return GetPoint(anchorIndex * 3); }
    Vector3 FirstAnchor() const { return points_.front(); }

    int NumSegments() const { return closed_ ? NumAnchors() : NumAnchors() - 1; }
    // p0..p3 of segment i; a closed loop's last segment ends on the first anchor.
    BezierSegment GetPointsInSegment(int segmentIndex) const;

    friend bool operator==(const BezierPath& a, const BezierPath& b);

private:
    std::vector<Vector3> points_;
    bool closed_ = false;
};

// Content form: {"points": [[x, y, z], ...], "closed": false}; "closed" may be left out.
template <>
struct Codec<BezierPath> {
    static void Read(BezierPath& path, const Json& in, ContentReader& reader);
    static void Write(const BezierPath& path, Json& out, ContentWriter& writer);
};

}  // namespace engine
