/*
 * Solves ray and sphere tests against a box, sphere, capsule and triangle in closed form, mostly
 * by squared lengths and dot products. Each ray test works out an entry distance and an outward
 * normal and hands both to Accept, the one place that checks the range and fills `out`, so a miss
 * leaves the caller's result untouched. The capsule test is built from the others: an overlap test
 * for its start and a sphere test for each cap.
 */
#include "engine/physics/internal/primitive_queries.h"

#include <cmath>
#include <utility>

namespace engine::detail {
namespace {

Vector3 Axis(int axis) {
    Vector3 v;
    v[axis] = 1.0f;
    return v;
}

Vector3 WithoutAxis(Vector3 v, int axis) {
    v[axis] = 0.0f;
    return v;
}

bool Accept(float distance, float maxDistance, Vector3 normal, RayResult& out) {
    // Written as a negation so that a NaN distance is refused too; a hit exactly at maxDistance
    // counts.
    if (!(distance >= 0.0f) || distance > maxDistance) return false;
    out.distance = distance;
    out.normal = normal;
    return true;
}

}  // namespace

// Intersects the ray's intervals within the three slabs. From (-5, 0, 0) along +x at a box of half
// extents 1, the x slab gives 4 to 6, y and z are parallel and inside, so the hit is at 4 with
// normal (-1, 0, 0).
bool RayBox(Vector3 origin, Vector3 direction, Vector3 halfExtents, float maxDistance,
            RayResult& out) {
    float enter = -Mathf::Infinity;
    float exit = Mathf::Infinity;
    Vector3 normal;
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i], d = direction[i], h = halfExtents[i];
        if (std::fabs(d) < 1e-12f) {
            if (o < -h || o > h) return false;  // parallel and outside this slab
            continue;
        }
        // The face the ray meets first on this axis is the one it travels towards.
        const float nearFace = d > 0 ? -h : h;
        const float farFace = -nearFace;
        const float tNear = (nearFace - o) / d;
        const float tFar = (farFace - o) / d;
        // The last slab entered holds the face that is hit. On a tie at an edge the earlier axis
        // keeps the normal, which stays axis-aligned.
        if (tNear > enter) {
            enter = tNear;
            normal = Vector3::Zero();
            normal[i] = d > 0 ? -1.0f : 1.0f;
        }
        exit = std::min(exit, tFar);
        if (enter > exit) return false;
    }
    // enter < 0 means the origin is inside (or the box lies behind it).
    return Accept(enter, maxDistance, normal, out);
}

// With a unit direction the distances solve t² + 2bt + c = 0, and the smaller root is the entry.
// From (0, 0, -5) along +z with radius 1, b = -5 and c = 24, so t = 5 - 1 = 4.
bool RaySphere(Vector3 origin, Vector3 direction, float radius, float maxDistance, RayResult& out) {
    const float b = Vector3::Dot(origin, direction);
    const float c = origin.SqrMagnitude() - radius * radius;
    if (c < 0.0f || b > 0.0f) return false;  // inside, or outside and heading away
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) return false;
    const float t = -b - std::sqrt(discriminant);
    const Vector3 point = origin + direction * t;
    return Accept(t, maxDistance, point.Normalized(), out);
}

bool RayCapsule(Vector3 origin, Vector3 direction, float radius, float halfHeight, int axis,
                float maxDistance, RayResult& out) {
    // Must come first: a ray starting in the middle of a long capsule would otherwise hit a cap's
    // sphere from within. A start on the surface is refused as well.
    if (SphereOverlapsCapsule(origin, 0.0f, radius, halfHeight, axis)) return false;
    float best = Mathf::Infinity;
    Vector3 bestNormal;
    // The side: the infinite cylinder, kept where the hit lies between the caps.
    const Vector3 o = WithoutAxis(origin, axis);
    const Vector3 d = WithoutAxis(direction, axis);
    const float a = d.SqrMagnitude();
    // Dropping the axis leaves `d` shorter than unit, so `a` stays in the quadratic; near zero the
    // ray runs along the axis and can only enter by a cap.
    if (a > 1e-12f) {
        const float b = Vector3::Dot(o, d);
        const float c = o.SqrMagnitude() - radius * radius;
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f) {
            const float t = (-b - std::sqrt(discriminant)) / a;
            const float along = origin[axis] + direction[axis] * t;
            if (t >= 0.0f && std::fabs(along) <= halfHeight) {
                best = t;
                bestNormal = (o + d * t).Normalized();
            }
        }
    }
    // The caps.
    for (float end : {-halfHeight, halfHeight}) {
        RayResult cap;
        // Whole spheres serve as caps: from outside, the nearest entry among the side and both
        // spheres is the capsule's own.
        if (RaySphere(origin - Axis(axis) * end, direction, radius, maxDistance, cap) &&
            cap.distance < best) {
            best = cap.distance;
            bestNormal = cap.normal;
        }
    }
    return Accept(best, maxDistance, bestNormal, out);
}

bool RayTriangle(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c,
                 float maxDistance, RayResult& out) {
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 p = Vector3::Cross(direction, e2);
    // det = -direction · Cross(e1, e2): positive when the ray meets the front face.
    const float det = Vector3::Dot(e1, p);
    // Also refuses rays parallel to the plane, triangles without area and NaN, before the
    // division.
    if (!(det > 0.0f)) return false;
    const float inverse = 1.0f / det;
    const Vector3 s = origin - a;
    // `u` and `v` weigh b and c in the hit point a + e1 * u + e2 * v, which lies in the triangle
    // while neither is negative and their sum is at most 1.
    const float u = Vector3::Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = Vector3::Cross(s, e1);
    const float v = Vector3::Dot(direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = Vector3::Dot(e2, q) * inverse;
    return Accept(t, maxDistance, Vector3::Cross(e1, e2).Normalized(), out);
}

bool SphereOverlapsBox(Vector3 center, float radius, Vector3 halfExtents) {
    // A centre inside the box clamps to itself, giving distance 0 and an overlap at any radius.
    const Vector3 closest{Mathf::Clamp(center.x, -halfExtents.x, halfExtents.x),
                          Mathf::Clamp(center.y, -halfExtents.y, halfExtents.y),
                          Mathf::Clamp(center.z, -halfExtents.z, halfExtents.z)};
    return (center - closest).SqrMagnitude() <= radius * radius;
}

bool SphereOverlapsSphere(Vector3 center, float radius, float otherRadius) {
    const float reach = radius + otherRadius;
    return center.SqrMagnitude() <= reach * reach;
}

bool SphereOverlapsCapsule(Vector3 center, float radius, float capsuleRadius, float halfHeight,
                           int axis) {
    const float along = Mathf::Clamp(center[axis], -halfHeight, halfHeight);
    const float reach = radius + capsuleRadius;
    return (center - Axis(axis) * along).SqrMagnitude() <= reach * reach;
}

// By the Voronoi regions of the triangle: vertices, then edges, then the face.
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 equals the squared length of ab, so the ratio is the fraction along the edge: with
    // length 4 and p projecting 1 past a, 4 / (4 + 12) = 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Only the face region is left; dividing by the sum makes the three weights add up to 1.
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

}  // namespace engine::detail
