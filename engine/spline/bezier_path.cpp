/*
 * Evaluates cubic Bezier segments and holds, checks and serializes the paths made of them. The
 * points lie in one flat list where neighbouring segments share an anchor, so segment i starts at
 * point 3i and a loop's last segment wraps round to point 0. That arithmetic rests on the point
 * count, which CountError judges for the validating constructor; ThroughAnchors and the codec's
 * Read both build their result through that constructor.
 */
#include "engine/spline/bezier_path.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/content/registration.h"

namespace engine {

// The four weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. A t outside the range
// gives the nearer end anchor.
Vector3 CubicBezier::EvaluatePoint(const BezierSegment& s, float t) {
    t = Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return s[0] * (u * u * u) + s[1] * (3.0f * u * u * t) + s[2] * (3.0f * u * t * t) +
           s[3] * (t * t * t);
}

// At t = 0 this is 3 * (s[1] - s[0]), so it vanishes when that control lies on its anchor; a
// caller after a direction needs a fallback there.
Vector3 CubicBezier::EvaluateDerivative(const BezierSegment& s, float t) {
    t = Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return (s[1] - s[0]) * (3.0f * u * u) + (s[2] - s[1]) * (6.0f * u * t) +
           (s[3] - s[2]) * (3.0f * t * t);
}

Vector3 CubicBezier::EvaluateSecondDerivative(const BezierSegment& s, float t) {
    t = Mathf::Clamp01(t);
    return (s[2] - s[1] * 2.0f + s[0]) * (6.0f * (1.0f - t)) +
           (s[3] - s[2] * 2.0f + s[1]) * (6.0f * t);
}

float CubicBezier::EstimateLength(const BezierSegment& s) {
    const float chord = Vector3::Distance(s[0], s[3]);
    const float net = Vector3::Distance(s[0], s[1]) + Vector3::Distance(s[1], s[2]) +
                      Vector3::Distance(s[2], s[3]);
    return chord + net * 0.5f;
}

// Controls at the thirds keep the speed constant: t = 0.25 gives z = 2.5.
BezierPath::BezierPath()
    : points_{{0, 0, 0}, {0, 0, 10.0f / 3.0f}, {0, 0, 20.0f / 3.0f}, {0, 0, 10}} {}

BezierPath::BezierPath(std::vector<Vector3> points, bool closed)
    : points_(std::move(points)), closed_(closed) {
    if (auto error = CountError(points_.size(), closed_)) throw std::invalid_argument(*error);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const Vector3 p = points_[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            throw std::invalid_argument("point " + std::to_string(i) + " of a path is not finite");
        }
    }
}

std::optional<std::string> BezierPath::CountError(std::size_t count, bool closed) {
    const std::string got = ", got " + std::to_string(count);
    if (closed) {
        if (count >= 6 && count % 3 == 0) return std::nullopt;
        return "a closed path has three points per anchor (anchor, control, control, anchor, "
               "...; the last two controls lead back to the first anchor): 6, 9, 12 ... points" +
               got;
    }
    // The lower bound also guards the subtraction: count is unsigned, so for an empty list count -
    // 1 wraps to a multiple of three and would pass.
    if (count >= 4 && (count - 1) % 3 == 0) return std::nullopt;
    return "an open path has three points per segment and its last anchor (anchor, control, "
           "control, anchor, ...): 4, 7, 10 ... points" +
           got;
}

BezierPath BezierPath::ThroughAnchors(std::span<const Vector3> anchors, bool closed) {
    const int n = static_cast<int>(anchors.size());
    if (n < 2) throw std::invalid_argument("a path needs at least two anchors");
    // Adding n first lets index -1 reach the last anchor, since % keeps the sign of a negative
    // operand.
    auto anchor = [&](int i) { return anchors[static_cast<std::size_t>((i + n) % n)]; };
    // Catmull-Rom tangents; the ends of an open path look only at their one neighbour.
    auto tangent = [&](int i) {
        if (!closed && i == 0) return anchor(1) - anchor(0);
        if (!closed && i == n - 1) return anchor(n - 1) - anchor(n - 2);
        return (anchor(i + 1) - anchor(i - 1)) * 0.5f;
    };
    std::vector<Vector3> points;
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        points.push_back(anchor(i));
        // A segment's derivative at its start is three times the step to its first control, so a
        // third of the tangent gives that velocity. Both sides of an anchor use the same tangent,
        // which keeps the joint smooth. Open anchors at z = 0, 6, 12 have tangents of 6, so the
        // first segment's controls land at 2 and 4.
        points.push_back(anchor(i) + tangent(i) / 3.0f);
        points.push_back(anchor(i + 1) - tangent((i + 1) % n) / 3.0f);
    }
    if (!closed) points.push_back(anchor(n - 1));
    return BezierPath(std::move(points), closed);
}

Vector3 BezierPath::GetPoint(int index) const {
    if (index < 0 || index >= NumPoints()) {
        throw std::out_of_range("point " + std::to_string(index) + " of a path of " +
                                std::to_string(NumPoints()));
    }
    return points_[static_cast<std::size_t>(index)];
}

BezierSegment BezierPath::GetPointsInSegment(int segmentIndex) const {
    if (segmentIndex < 0 || segmentIndex >= NumSegments()) {
        throw std::out_of_range("segment " + std::to_string(segmentIndex) + " of a path of " +
                                std::to_string(NumSegments()));
    }
    const std::size_t first = static_cast<std::size_t>(segmentIndex) * 3;
    // Only a loop's last segment wraps: with 6 points, segment 1 takes points 3, 4, 5 and 0.
    return {points_[first], points_[first + 1], points_[first + 2],
            points_[(first + 3) % points_.size()]};
}

bool operator==(const BezierPath& a, const BezierPath& b) {
    return a.closed_ == b.closed_ &&
           std::equal(a.points_.begin(), a.points_.end(), b.points_.begin(), b.points_.end(),
                      [](Vector3 p, Vector3 q) { return ExactlyEquals(p, q); });
}

void Codec<BezierPath>::Read(BezierPath& path, const Json& in, ContentReader& reader) {
    if (!in.is_object()) {
        reader.Fail("expected a path {\"points\": [[x, y, z], ...], \"closed\": false}, got " +
                    std::string(JsonKind(in)));
    }
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (it.key() != "points" && it.key() != "closed") {
            auto scope = reader.At(it.key());
            reader.Fail("unknown field '" + it.key() + "' of a BezierPath");
        }
    }
    // Read before the points, because the count rule depends on it.
    bool closed = false;
    if (auto it = in.find("closed"); it != in.end()) {
        auto scope = reader.At("closed");
        Codec<bool>::Read(closed, *it, reader);
    }
    auto it = in.find("points");
    // Fail must not return here: the code below dereferences the iterator without another check.
    if (it == in.end()) reader.Fail("a BezierPath needs its \"points\": [[x, y, z], ...]");
    auto scope = reader.At("points");
    std::vector<Vector3> points;
    Codec<std::vector<Vector3>>::Read(points, *it, reader);
    // Checked ahead of the constructor, so that a bad count is reported through the reader and not
    // as std::invalid_argument.
    if (auto error = BezierPath::CountError(points.size(), closed)) reader.Fail(*error);
    path = BezierPath(std::move(points), closed);
}

void Codec<BezierPath>::Write(const BezierPath& path, Json& out, ContentWriter& writer) {
    out = Json::object();
    Json points;
    Codec<std::vector<Vector3>>::Write({path.Points().begin(), path.Points().end()}, points,
                                       writer);
    out["points"] = std::move(points);
    // Written even when false, although Read accepts content without it.
    out["closed"] = path.IsClosed();
}

// Registered so that content and tools know the type by name; its codec reads the fields.
ENGINE_REGISTER_TYPE(BezierPath, "BezierPath") {}

}  // namespace engine
