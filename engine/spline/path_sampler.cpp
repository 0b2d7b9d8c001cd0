#include "engine/spline/path_sampler.h"

#include <cmath>

namespace engine {
namespace {

// Finer than this only multiplies vertices; it also bounds the work a mistyped 0 would cause.
constexpr float kMinAngleError = 0.05f;
// Deep enough for any sensible angle error; it also ends the halving next to a cusp, where the
// curve turns sharply however small the piece.
constexpr int kMaxDepth = 16;

double AngleDegrees(Vector3 a, Vector3 b) {
    const Vector3 cross = Vector3::Cross(a, b);
    const double sine = std::sqrt(double(cross.x) * cross.x + double(cross.y) * cross.y +
                                  double(cross.z) * cross.z);
    const double cosine = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    if (sine == 0 && cosine == 0) return 0;  // one of them has no direction
    return std::atan2(sine, cosine) * (180.0 / 3.14159265358979323846);
}

class SegmentSampler {
public:
    SegmentSampler(const BezierSegment& segment, const VertexPathSettings& settings,
                   SampledPolyline& out)
        : segment_(segment), out_(out) {
        maxAngle_ = std::isfinite(settings.maxAngleError)
                        ? std::fmax(settings.maxAngleError, kMinAngleError)
                        : VertexPathSettings{}.maxAngleError;
        minSplitLength_ = std::isfinite(settings.minVertexSpacing)
                              ? 2.0f * std::fmax(settings.minVertexSpacing, 0)
                              : 0;
        scale_ = CubicBezier::EstimateLength(segment);
    }

    // Appends the points after the segment's start, up to and including its end anchor, with
    // the directions at both ends of each piece.
    void Run() { Split(0.0f, 1.0f, 0); }

    // The direction of travel at t, also where the derivative vanishes (a control point on its
    // anchor): there the curve leaves along the second derivative.
    Vector3 Tangent(float t) const {
        const float tiny = 1e-6f * scale_;
        const Vector3 d = CubicBezier::EvaluateDerivative(segment_, t);
        if (d.Magnitude() > tiny) return UnitOrZero(d);
        const Vector3 dd = CubicBezier::EvaluateSecondDerivative(segment_, t);
        if (dd.Magnitude() > tiny) return UnitOrZero(t < 0.5f ? dd : -dd);
        return UnitOrZero(segment_[3] - segment_[0]);
    }

private:
    void Split(float t0, float t1, int depth) {
        constexpr int kProbes = 4;
        double turning = 0;
        double length = 0;
        const Vector3 startTangent = Tangent(t0);
        Vector3 previousTangent = startTangent;
        Vector3 previousPoint = CubicBezier::EvaluatePoint(segment_, t0);
        for (int k = 1; k <= kProbes; ++k) {
            const float t = k == kProbes ? t1 : t0 + (t1 - t0) * (float(k) / kProbes);
            const Vector3 tangent = Tangent(t);
            const Vector3 point = CubicBezier::EvaluatePoint(segment_, t);
            turning += AngleDegrees(previousTangent, tangent);
            length += Vector3::Distance(previousPoint, point);
            previousTangent = tangent;
            previousPoint = point;
        }
        if (turning > maxAngle_ && length >= minSplitLength_ && depth < kMaxDepth) {
            const float middle = (t0 + t1) * 0.5f;
            Split(t0, middle, depth + 1);
            Split(middle, t1, depth + 1);
            return;
        }
        out_.points.push_back(previousPoint);
        out_.segmentTangents.push_back(startTangent);
        out_.segmentTangents.push_back(previousTangent);
    }

    const BezierSegment& segment_;
    SampledPolyline& out_;
    double maxAngle_ = 0;
    double minSplitLength_ = 0;
    float scale_ = 0;
};

// Ends that got no direction (a path folded onto one point) borrow their neighbours'.
void FillMissingTangents(std::vector<Vector3>& tangents) {
    Vector3 last = Vector3::Zero();
    for (Vector3& t : tangents) {
        if (t.SqrMagnitude() > 0) {
            last = t;
        } else {
            t = last;
        }
    }
    for (auto it = tangents.rbegin(); it != tangents.rend(); ++it) {
        if (it->SqrMagnitude() > 0) {
            last = *it;
        } else {
            *it = last;
        }
    }
    for (Vector3& t : tangents) {
        if (t.SqrMagnitude() == 0) t = Vector3::Forward();
    }
}

}  // namespace

Vector3 UnitOrZero(Vector3 v) {
    const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (!(length > 0) || !std::isfinite(length)) return Vector3::Zero();
    return {float(v.x / length), float(v.y / length), float(v.z / length)};
}

SampledPolyline SampleBezierPath(const BezierPath& path, const VertexPathSettings& settings) {
    SampledPolyline out;
    out.points.push_back(path.FirstAnchor());
    for (int i = 0; i < path.NumSegments(); ++i) {
        SegmentSampler(path.GetPointsInSegment(i), settings, out).Run();
    }
    // A loop ends on its first anchor, which is vertex 0 already.
    if (path.IsClosed()) out.points.pop_back();
    FillMissingTangents(out.segmentTangents);
    return out;
}

std::vector<Vector3> PolylineSegmentTangents(const std::vector<Vector3>& points, bool closed) {
    const std::size_t n = points.size();
    const std::size_t segments = n < 2 ? 0 : (closed ? n : n - 1);
    std::vector<Vector3> tangents;
    tangents.reserve(2 * segments);
    for (std::size_t i = 0; i < segments; ++i) {
        const Vector3 direction = UnitOrZero(points[(i + 1) % n] - points[i]);
        tangents.push_back(direction);
        tangents.push_back(direction);
    }
    FillMissingTangents(tangents);
    return tangents;
}

}  // namespace engine
