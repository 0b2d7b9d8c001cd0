/*
 * Builds a track mesh from a spline and, as a separate tool, levels an existing ground mesh under
 * one. Making a track first walks the Bezier path to get evenly spaced points, then turns each
 * point into a cross-section of four vertices, joins neighbouring sections with triangles and
 * gives one mesh to both the filter and the collider. Levelling compares each ground vertex with
 * the closest point of the path and writes back the moved ones. Both log an error and change
 * nothing when the spline path is missing.
 */
#include "game/tools/path_mesh_maker.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/content/asset_database.h"
#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/physics/mesh_collider.h"
#include "engine/runtime/engine.h"
#include "engine/spline/bezier_path.h"
#include "engine/spline/path_creator.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// The editor holds these at their minimums; content typed by hand may not, and a spacing of
// zero would never finish.
constexpr float kMinLevelOfDetail = 0.1f;
constexpr float kMinSloppiness = 0.5f;

Vector3 CubicPoint(const engine::BezierSegment& s, float t) {
    return engine::CubicBezier::EvaluatePoint(s, t);  // t is clamped to [0, 1]
}

}  // namespace

std::vector<Vector3> PathMeshMaker::GetEvenlySpacedPointsOnCurve(
    const engine::BezierPath& bezierPath, float resolution) const {
    // Raised to the minimum here as well as checked in Make, because this method is public and can
    // be called on its own.
    const float spacing = std::max(levelOfDetail, kMinLevelOfDetail);
    std::vector<Vector3> points{bezierPath.FirstAnchor()};
    Vector3 previous = points.front();
    // Length walked since the last point was placed. It carries over from one segment to the next,
    // so the spacing does not start afresh at an anchor.
    float distance = 0;
    for (int segment = 0; segment < bezierPath.NumSegments(); ++segment) {
        const engine::BezierSegment p = bezierPath.GetPointsInSegment(segment);
        const float controlNet = Vector3::Distance(p[0], p[1]) + Vector3::Distance(p[1], p[2]) +
                                 Vector3::Distance(p[2], p[3]);
        // A cheap guess at the curve's length: the chord plus half the control polygon. A straight
        // segment of length 3 with its control points evenly along it gives 3 + 3 / 2 = 4.5, which
        // at resolution 1 means 45 steps.
        const float estimated = Vector3::Distance(p[0], p[3]) + controlNet / 2;
        const int divisions = static_cast<int>(std::ceil(estimated * resolution * 10));
        float t = 0;
        // t moves on before the curve is sampled, so the start is not sampled twice. The last pass
        // has t above 1, which is clamped to the segment's end, so the end is reached however the
        // steps round.
        while (t <= 1) {
            t += 1.0f / static_cast<float>(divisions);
            const Vector3 q = CubicPoint(p, t);
            distance += Vector3::Distance(q, previous);
            // One step can cover several spacings, hence a loop. With spacing 0.1, 0.06 already
            // walked and a step of 0.17, distance is 0.23: one point goes 0.13 back from q, the
            // next 0.03 back, and 0.03 is carried on.
            while (distance >= spacing) {
                const float overshoot = distance - spacing;
                const Vector3 point = q + overshoot * (previous - q).Normalized();
                points.push_back(point);
                distance = overshoot;
                previous = point;
            }
            previous = q;
        }
    }
    return points;
}

void PathMeshMaker::Make() {
    auto* filter = GetComponent<engine::MeshFilter>();
    auto* collider = GetComponent<engine::MeshCollider>();
    auto* path = GetComponent<engine::PathCreator>();
    if (!filter || !collider || !path) {
        engine::Log::Error(
            "a track mesh needs a mesh filter, a mesh collider and a spline path on its object",
            this);
        return;
    }
    if (levelOfDetail < kMinLevelOfDetail || sloppiness < kMinSloppiness) {
        engine::Log::Warning(
            fmt::format("levelOfDetail is at least {} and sloppiness at least {}; using those",
                        kMinLevelOfDetail, kMinSloppiness),
            this);
    }
    const float k = std::max(sloppiness, kMinSloppiness);
    // The object's world height is taken off lowestPoint for the bottom vertices: -5 with the
    // object at height 2 becomes -7 in the mesh.
    const float y0 = GetTransform().Position().y;
    const bool closed = path->GetBezierPath().IsClosed();
    const std::vector<Vector3> points = GetEvenlySpacedPointsOnCurve(path->GetBezierPath(), 1);
    const int n = static_cast<int>(points.size());
    // A single point has no direction of travel, and n - 1 is a divisor further down.
    if (n < 2) {
        engine::Log::Error("the path is too short for its levelOfDetail: no track mesh made", this);
        return;
    }
    const int total = 4 * n;
    const float length = path->Path().Length();

    std::vector<Vector3> vertices(static_cast<std::size_t>(total));
    std::vector<Vector3> normals(static_cast<std::size_t>(total));
    std::vector<Vector2> uv(static_cast<std::size_t>(total));
    std::vector<int> triangles;
    // Three quads, so 6 triangles or 18 indices, join two neighbouring sections. An open path has
    // n - 1 such joins; a closed one also joins the last section to the first.
    triangles.reserve(static_cast<std::size_t>(18 * (closed ? n : n - 1)));

    for (int i = 0; i < n; ++i) {
        const Vector3 p = points[static_cast<std::size_t>(i)];
        // Interior points take the sum of the incoming and outgoing segments; the ends of an
        // open path take the one they have.
        Vector3 forward = Vector3::Zero();
        if (i < n - 1 || closed) forward += points[static_cast<std::size_t>((i + 1) % n)] - p;
        if (i > 0 || closed) forward += p - points[static_cast<std::size_t>((i - 1 + n) % n)];
        forward = forward.Normalized();
        const Vector3 side = Vector3::Cross(Vector3::Up(), forward);  // to the right of travel

        // The share of the path covered so far, counted in texture repeats: with a length of 100
        // and a repeat of 5, v goes from 0 at the first section to 20 at the last.
        const float v =
            static_cast<float>(i) / static_cast<float>(n - 1) * length / uvDistanceRepeat;
        // With width 10 and k 1 the bottom edges lie 10 from the centre line and the top edges 5.
        // At k 0.5 the walls drop straight down; any lower and they would lean in under the strip.
        Vector3 leftBottom = p - side * width * k;
        Vector3 rightBottom = p + side * width * k;
        leftBottom.y = lowestPoint - y0;
        rightBottom.y = lowestPoint - y0;
        const std::size_t a = static_cast<std::size_t>(4 * i);
        vertices[a] = leftBottom;
        vertices[a + 1] = p - side * width * 0.5f;
        vertices[a + 2] = p + side * width * 0.5f;
        vertices[a + 3] = rightBottom;
        // The right wall faces outwards like the left one (+side), on every heading.
        normals[a] = -side;
        normals[a + 1] = Vector3::Up();
        normals[a + 2] = Vector3::Up();
        normals[a + 3] = side;
        // Across the texture, the outer tenths go to the walls and the middle eight tenths to the
        // running surface.
        uv[a] = {0, v};
        uv[a + 1] = {0.1f, v};
        uv[a + 2] = {0.9f, v};
        uv[a + 3] = {1, v};

        if (i < n - 1 || closed) {
            // The first vertex of this section and of the next. The index list covers the left
            // wall, the top and the right wall, in that order.
            const int s = 4 * i, e = 4 * i + 4;
            const int segment[18] = {s,     e,     s + 1, e,     e + 1, s + 1, s + 1, e + 1, s + 2,
                                     e + 1, e + 2, s + 2, s + 2, e + 2, s + 3, e + 2, e + 3, s + 3};
            // The remainder matters only for the closing join of a closed path, where e equals
            // total and wraps round to vertex 0.
            for (int index : segment) triangles.push_back(index % total);
        }
    }

    engine::Mesh& mesh =
        engine::Engine::Of(GetEngine()).Assets().Create<engine::Mesh>(Owner().Name() + " track");
    mesh.SetVertices(std::move(vertices));
    mesh.SetTriangles(std::move(triangles));
    mesh.SetUV(std::move(uv));
    mesh.SetNormals(std::move(normals));
    mesh.RecalculateBounds();
    // Tangents follow from the normals and texture coordinates, so this comes after both are set.
    mesh.RecalculateTangents();
    filter->SetSharedMesh(mesh);
    collider->SetSharedMesh(mesh);
}

void MeshModifier::ModifyMesh() {
    engine::MeshFilter& filter = *meshFilter;
    const engine::Transform& meshFilterTransform = filter.GetTransform();
    engine::Mesh& mesh = *filter.SharedMesh();
    auto* pathCreator = GetComponent<engine::PathCreator>();
    if (!pathCreator) {
        engine::Log::Error("the mesh modifier needs a spline path on its object", this);
        return;
    }
    const engine::VertexPath& path = pathCreator->Path();
    // A copy is edited and handed back whole after the loop.
    std::vector<Vector3> vertices = mesh.Vertices();
    for (Vector3& vertex : vertices) {
        // The vertex goes through the filter's transform before it meets the path and back again
        // before it is stored, so the ground may sit on another object than the path.
        const Vector3 q = meshFilterTransform.TransformPoint(vertex);
        const Vector3 c = path.GetClosestPointOnPath(q);
        // Keeps x and z and takes the path's height. As level and c then share a height, the
        // distance below is purely horizontal: a vertex far beneath the path but 3 to the side of
        // c is still moved at radius 5.
        const Vector3 level{q.x, c.y, q.z};
        if (Vector3::Distance(level, c) <= radius)
            vertex = meshFilterTransform.InverseTransformPoint(level);
    }
    mesh.SetVertices(std::move(vertices));
    filter.SetSharedMesh(mesh);  // normals are left as they were
}

ENGINE_REGISTER_TYPE(PathMeshMaker, "PathMeshMaker") {
    // The texture repeat divides, and a strip of no or negative width has no surface to run on.
    type.Field("levelOfDetail", &PathMeshMaker::levelOfDetail)
        .Field("uvDistanceRepeat", &PathMeshMaker::uvDistanceRepeat)
        .With(engine::Range::Above(0))
        .Field("width", &PathMeshMaker::width)
        .With(engine::Range::Above(0))
        .Field("lowestPoint", &PathMeshMaker::lowestPoint)
        .Field("sloppiness", &PathMeshMaker::sloppiness)
        .Operation("Make", &PathMeshMaker::Make);
}

ENGINE_REGISTER_TYPE(MeshModifier, "MeshModifier") {
    type.Field("color", &MeshModifier::color)
        .Field("radius", &MeshModifier::radius)
        .Field("meshFilter", &MeshModifier::meshFilter)
        .Operation("ModifyMesh", &MeshModifier::ModifyMesh);
}
