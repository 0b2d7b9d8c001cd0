/*
 * Turns a Bezier path or a list of vertices into a polyline with knots spaced by distance, and
 * answers queries on it. Both constructors fill the points and the tangents at segment ends, then
 * Finish derives the normals, the segment tree and the knots, after which queries only read.
 * Queries by parameter go through the end mode to a segment and a fraction, and then interpolate
 * points or blend directions. Queries by distance are first turned into a parameter. Queries by
 * position take the segment and fraction from the tree and map them to a parameter, point or
 * distance.
 */
#include "engine/spline/vertex_path.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/content/registration.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

BezierPath InSpace(const BezierPath& path, const Transform* space) {
    if (!space) return path;
    // A cubic Bezier curve maps through an affine transform by mapping its control points, so
    // the world curve is exactly the local one placed by the transform.
    std::vector<Vector3> points(path.Points().begin(), path.Points().end());
    for (Vector3& p : points) p = space->TransformPoint(p);
    return BezierPath(std::move(points), path.IsClosed());
}

// Up for a vertex heading along `tangent`: world up with the slope taken out. Where the path
// runs straight up or down that says nothing, so the previous vertex's up carries on.
Vector3 UpFor(Vector3 tangent, Vector3 previousUp) {
    // For a unit tangent the projection's length is the sine of its angle to world up, so the
    // threshold below rejects only headings within about 0.06 degrees of vertical.
    const Vector3 up = Vector3::ProjectOnPlane(Vector3::Up(), tangent);
    if (up.Magnitude() > 1e-3f) return UnitOrZero(up);
    // The previous up can itself be parallel to the tangent: a path that starts straight up still
    // has world up as its previous one, which projects to nothing, and Back takes over.
    for (Vector3 fallback : {previousUp, Vector3::Back(), Vector3::Right()}) {
        const Vector3 carried = Vector3::ProjectOnPlane(fallback, tangent);
        if (carried.Magnitude() > 1e-3f) return UnitOrZero(carried);
    }
    // Reached when no candidate keeps a usable length, which includes NaN, since a comparison with
    // NaN is false.
    return Vector3::Up();
}

}  // namespace

VertexPath::VertexPath(const BezierPath& path, const VertexPathSettings& settings,
                       const Transform* space)
    : closed_(path.IsClosed()) {
    // Mapping comes before sampling, so the knots measure world lengths even under a scaled
    // transform.
    SampledPolyline sampled = SampleBezierPath(InSpace(path, space), settings);
    points_ = std::move(sampled.points);
    tangents_ = std::move(sampled.segmentTangents);
    Finish();
}

VertexPath::VertexPath(std::vector<Vector3> vertices, bool closed)
    : closed_(closed), points_(std::move(vertices)) {
    // An open path of one vertex would have no segments, leaving PlaceAtTime an empty range to
    // clamp into.
    if (points_.size() < 2)
        throw std::invalid_argument("a vertex path needs at least two vertices");
    // One NaN would spread through the running sum to every later knot, and PlaceAtTime's binary
    // search needs the knots in order.
    for (Vector3 p : points_) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            throw std::invalid_argument("a vertex path's vertices must be finite");
        }
    }
    tangents_ = PolylineSegmentTangents(points_, closed_);
    Finish();
}

// Needs closed_, points_ and tangents_ in place. Normals follow the tangents' layout, two per
// segment, and are made in path order because each up may be carried from the one before.
void VertexPath::Finish() {
    normals_.resize(tangents_.size());
    Vector3 previousUp = Vector3::Up();
    for (std::size_t i = 0; i < tangents_.size(); ++i) {
        normals_[i] = UpFor(tangents_[i], previousUp);
        previousUp = normals_[i];
    }
    // The tree must be built before NumSegments is called, as the count is read from it.
    tree_ = SegmentTree(points_, closed_);
    const int segments = NumSegments();
    // Summed in double so that long paths of short segments keep their length.
    std::vector<double> along(static_cast<std::size_t>(segments) + 1, 0.0);
    // A closed triangle with sides 3, 4 and 5 gives 0, 3, 7, 12, the last side ending at vertex 0
    // through EndVertex.
    for (int i = 0; i < segments; ++i) {
        along[i + 1] = along[i] + Vector3::Distance(points_[i], points_[EndVertex(i)]);
    }
    const double total = along.back();
    length_ = static_cast<float>(total);
    distances_.resize(along.size());
    times_.resize(along.size());
    for (std::size_t i = 0; i < along.size(); ++i) {
        distances_[i] = static_cast<float>(along[i]);
        // When all vertices coincide there is no length to divide by, and every knot is 0.
        times_[i] = total > 0 ? static_cast<float>(along[i] / total) : 0.0f;
    }
    if (total > 0) times_.back() = 1.0f;
}

Vector3 VertexPath::GetPoint(int index) const {
    if (index < 0 || index >= NumPoints()) {
        throw std::out_of_range("vertex " + std::to_string(index) + " of a path of " +
                                std::to_string(NumPoints()));
    }
    return points_[static_cast<std::size_t>(index)];
}

float VertexPath::ApplyEndOfPath(float t, EndOfPathInstruction end) {
    // Tested first because NaN fails every comparison and would come out of Stop as 1.
    if (std::isnan(t)) return 0.0f;
    if (t >= 0.0f && t <= 1.0f) return t;
    switch (end) {
        case EndOfPathInstruction::Stop:
            return t < 0.0f ? 0.0f : 1.0f;
        case EndOfPathInstruction::Loop:
            // For example, -0.25 gives -0.25 - (-1) = 0.75. An infinite t has no phase, as
            // infinity minus infinity is NaN, so it reads the start.
            return std::isfinite(t) ? t - std::floor(t) : 0.0f;
        case EndOfPathInstruction::Reverse: {
            if (!std::isfinite(t)) return 0.0f;
            // For example, -0.25 gives a floor of -1 and a phase of 1.75, which folds back to
            // 0.25.
            const float phase = t - 2.0f * std::floor(t * 0.5f);  // in [0, 2)
            return phase > 1.0f ? 2.0f - phase : phase;
        }
    }
    return 0.0f;
}

VertexPath::Place VertexPath::PlaceAtTime(float t, EndOfPathInstruction end) const {
    const float u = ApplyEndOfPath(t, end);
    // Finds the first knot beyond u, so the one before it starts the segment. With knots 0, 0.25,
    // 0.75, 1, u = 0.25 gives segment 1 at fraction 0, while u = 1 runs off the end and is clamped
    // to segment 2 at fraction 1. Repeated knots from segments of no length are passed over.
    const auto after = std::upper_bound(times_.begin(), times_.end(), u);
    const int segment =
        std::clamp(static_cast<int>(after - times_.begin()) - 1, 0, NumSegments() - 1);
    const float from = times_[static_cast<std::size_t>(segment)];
    const float span = times_[static_cast<std::size_t>(segment) + 1] - from;
    return {segment, span > 0 ? Mathf::Clamp01((u - from) / span) : 0.0f};
}

Vector3 VertexPath::PointOf(int segment, double fraction) const {
    const Vector3 a = points_[static_cast<std::size_t>(segment)];
    const Vector3 b = points_[static_cast<std::size_t>(EndVertex(segment))];
    auto lerp = [fraction](float from, float to) {
        // Subtracts and scales in double, so the tree's fraction is rounded to float only once, at
        // the end.
        return static_cast<float>(from + (double(to) - from) * fraction);
    };
    return {lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z)};
}

Vector3 VertexPath::Blend(const std::vector<Vector3>& atSegmentEnds, Place place) const {
    // Entries 2i and 2i + 1 belong to segment i alone, so the two sides of a vertex may hold
    // different directions; a place exactly on an inner vertex reads the later segment's.
    const Vector3 a = atSegmentEnds[2 * static_cast<std::size_t>(place.segment)];
    const Vector3 b = atSegmentEnds[2 * static_cast<std::size_t>(place.segment) + 1];
    const Vector3 blended = UnitOrZero(Vector3::LerpUnclamped(a, b, place.fraction));
    // Opposite vectors cancel halfway; take the nearer end's then.
    if (blended.SqrMagnitude() == 0) return place.fraction < 0.5f ? a : b;
    return blended;
}

float VertexPath::TimeOf(const SegmentTree::Hit& hit) const {
    const double from = times_[static_cast<std::size_t>(hit.segment)];
    const double to = times_[static_cast<std::size_t>(hit.segment) + 1];
    // Written so that the segment's ends give its knots exactly.
    return static_cast<float>((1.0 - hit.fraction) * from + hit.fraction * to);
}

float VertexPath::GetClosestTimeOnPath(Vector3 position) const {
    return TimeOf(tree_.Nearest(position));
}

float VertexPath::GetClosestTimeOnPathByScan(Vector3 position) const {
    return TimeOf(tree_.NearestByScan(position));
}

Vector3 VertexPath::GetClosestPointOnPath(Vector3 position) const {
    // The point comes straight from the hit; going through a float parameter and a second lookup
    // would add rounding.
    const SegmentTree::Hit hit = tree_.Nearest(position);
    return PointOf(hit.segment, hit.fraction);
}

Vector3 VertexPath::GetClosestPointOnPathByScan(Vector3 position) const {
    const SegmentTree::Hit hit = tree_.NearestByScan(position);
    return PointOf(hit.segment, hit.fraction);
}

float VertexPath::GetClosestDistanceAlongPath(Vector3 position) const {
    const SegmentTree::Hit hit = tree_.Nearest(position);
    const double from = distances_[static_cast<std::size_t>(hit.segment)];
    const double to = distances_[static_cast<std::size_t>(hit.segment) + 1];
    return static_cast<float>((1.0 - hit.fraction) * from + hit.fraction * to);
}

Vector3 VertexPath::GetPointAtTime(float t, EndOfPathInstruction end) const {
    const Place place = PlaceAtTime(t, end);
    return PointOf(place.segment, place.fraction);
}

Vector3 VertexPath::GetDirection(float t, EndOfPathInstruction end) const {
    return Blend(tangents_, PlaceAtTime(t, end));
}

Vector3 VertexPath::GetNormal(float t, EndOfPathInstruction end) const {
    return Blend(normals_, PlaceAtTime(t, end));
}

Quaternion VertexPath::GetRotation(float t, EndOfPathInstruction end) const {
    // One place serves both blends, so forward and up are read at the same spot for a single
    // search.
    const Place place = PlaceAtTime(t, end);
    return Quaternion::LookRotation(Blend(tangents_, place), Blend(normals_, place));
}

float VertexPath::TimeAtDistance(float distance) const {
    // The end mode applies after this division: on a path of length 10, distance 12 becomes 1.2,
    // which Loop reads as 0.2 and Reverse as 0.8.
    return length_ > 0 ? distance / length_ : 0.0f;
}

Vector3 VertexPath::GetPointAtDistance(float distance, EndOfPathInstruction end) const {
    return GetPointAtTime(TimeAtDistance(distance), end);
}

Vector3 VertexPath::GetDirectionAtDistance(float distance, EndOfPathInstruction end) const {
    return GetDirection(TimeAtDistance(distance), end);
}

Quaternion VertexPath::GetRotationAtDistance(float distance, EndOfPathInstruction end) const {
    return GetRotation(TimeAtDistance(distance), end);
}

ENGINE_REGISTER_TYPE(VertexPath, "VertexPath") {}

ENGINE_REGISTER_ENUM(EndOfPathInstruction, "EndOfPathInstruction",
                     {{"Loop", EndOfPathInstruction::Loop},
                      {"Reverse", EndOfPathInstruction::Reverse},
                      {"Stop", EndOfPathInstruction::Stop}});

}  // namespace engine
