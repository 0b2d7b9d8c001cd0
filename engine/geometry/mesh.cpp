/*
 * Keeps a mesh's vertex, index and per-vertex lists consistent with each other and derives bounds,
 * normals and tangents from them. The setters check a whole list before moving it in, so a refused
 * one changes nothing. Vertices have to be set before the triangles and per-vertex lists that are
 * measured against them. The Recalculate methods run only when called, and tangents build on the
 * normals, so normals are best recalculated first. Changes to the lists made through these methods
 * bump version_, while recalculating the bounds alone does not.
 */
#include "engine/geometry/mesh.h"

#include <algorithm>
#include <string>

#include "engine/content/registration.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Any unit vector at right angles to n.
Vector3 Perpendicular(Vector3 n) {
    // The helper must not be nearly parallel to n, or its projection would all but vanish. For n =
    // (1, 0, 0) Up is taken; for n = (0, 1, 0) Right is.
    const Vector3 helper = std::fabs(n.x) < 0.9f ? Vector3::Right() : Vector3::Up();
    return Vector3::ProjectOnPlane(helper, n).Normalized();
}

}  // namespace

bool Mesh::SetVertices(std::vector<Vector3> vertices) {
    const int count = static_cast<int>(vertices.size());
    // The current triangles are tested against the new count: if they use index 3, a list of 3
    // vertices is refused. To shrink a mesh, set its smaller triangle list first, or call Clear.
    if (std::any_of(triangles_.begin(), triangles_.end(), [&](int i) { return i >= count; })) {
        Log::Error("Mesh.vertices is too small: the triangles refer to vertices past its end",
                   this);
        return false;
    }
    vertices_ = std::move(vertices);
    // Only the length decides. Moving the vertices without changing their number keeps the old
    // normals and tangents, and the bounds are left alone in either case, so the caller
    // recalculates what the new shape needs.
    auto fits = [&](const auto& list) { return list.empty() || list.size() == vertices_.size(); };
    if (!fits(uv_)) uv_.clear();
    if (!fits(normals_)) normals_.clear();
    if (!fits(tangents_)) tangents_.clear();
    ++version_;
    return true;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
    const int count = VertexCount();
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh.triangles must hold three indices per triangle", this);
        return false;
    }
    if (std::any_of(triangles.begin(), triangles.end(),
                    [&](int i) { return i < 0 || i >= count; })) {
        Log::Error("Mesh.triangles refers to vertices outside the vertex list", this);
        return false;
    }
    triangles_ = std::move(triangles);
    ++version_;
    return true;
}

template <class T>
bool Mesh::SetPerVertex(std::vector<T>& list, std::vector<T> values, const char* what) {
    // An empty list is accepted and removes the channel.
    if (!values.empty() && values.size() != vertices_.size()) {
        Log::Error(std::string("Mesh.") + what + " needs one entry per vertex", this);
        return false;
    }
    list = std::move(values);
    ++version_;
    return true;
}

bool Mesh::SetUV(std::vector<Vector2> uv) {
    return SetPerVertex(uv_, std::move(uv), "uv");
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    return SetPerVertex(normals_, std::move(normals), "normals");
}

bool Mesh::SetTangents(std::vector<Vector4> tangents) {
    return SetPerVertex(tangents_, std::move(tangents), "tangents");
}

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    uv_.clear();
    normals_.clear();
    tangents_.clear();
    bounds_ = {};
    ++version_;
}

void Mesh::RecalculateBounds() {
    // The loop below starts from the first vertex, so an empty mesh is given default bounds here.
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (Vector3 v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

// Per vertex, the sum of Cross(b - a, c - a) over its triangles: twice the area along the
// face normal, so that larger faces weigh more.
std::vector<Vector3> Mesh::FaceNormalSums() const {
    std::vector<Vector3> sums(vertices_.size());
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // The lists are also registered as plain fields, which do not pass through SetTriangles,
        // so indices are tested again before use.
        if (std::max({a, b, c}) >= VertexCount() || std::min({a, b, c}) < 0) continue;
        // A right triangle with legs of 2 adds a vector of length 4, one with legs of 1 a vector
        // of length 1.
        const Vector3 face =
            Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        sums[a] += face;
        sums[b] += face;
        sums[c] += face;
    }
    return sums;
}

void Mesh::RecalculateNormals() {
    normals_ = FaceNormalSums();
    for (Vector3& n : normals_) n = n.Normalized();
    ++version_;
}

void Mesh::RecalculateTangents() {
    if (uv_.size() != vertices_.size()) {
        Log::Warning("Mesh.RecalculateTangents needs a texture coordinate for every vertex", this);
        return;
    }
    // Face sums stand in for missing normals but are not stored in normals_. Their length does not
    // matter, as each is normalised below.
    const std::vector<Vector3> normals =
        normals_.size() == vertices_.size() ? normals_ : FaceNormalSums();
    // Per vertex, the sums of the directions along u and along v over its triangles.
    std::vector<Vector3> alongU(vertices_.size()), alongV(vertices_.size());
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        if (std::max({a, b, c}) >= VertexCount() || std::min({a, b, c}) < 0) continue;
        const Vector3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
        const Vector2 d1 = uv_[b] - uv_[a], d2 = uv_[c] - uv_[a];
        // Each edge is its u step times the direction along u plus its v step times the direction
        // along v; det solves that pair of equations. With d1 = (2, 0) and d2 = (0, 2), det is 4
        // and u comes out as e1 / 2.
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 1e-12f) continue;  // the texture is degenerate on this face
        const Vector3 u = (e1 * d2.y - e2 * d1.y) / det;
        const Vector3 v = (e2 * d1.x - e1 * d2.x) / det;
        for (int i : {a, b, c}) {
            alongU[i] += u;
            alongV[i] += v;
        }
    }
    tangents_.resize(vertices_.size());
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        const Vector3 n = normals[i].Normalized();
        Vector3 tangent = Vector3::ProjectOnPlane(alongU[i], n).Normalized();
        // Nothing is left to project when, for example, no triangle uses the vertex; any direction
        // in the surface then serves.
        if (tangent == Vector3::Zero()) tangent = Perpendicular(n);
        // Mirrored texture coordinates flip the sign. With n = (0, 0, 1), tangent (-1, 0, 0) and v
        // along (0, 1, 0), the cross product is (0, -1, 0), the dot product -1, and w becomes -1.
        const float handedness =
            Vector3::Dot(Vector3::Cross(n, tangent), alongV[i]) < 0 ? -1.0f : 1.0f;
        tangents_[i] = Vector4(tangent, handedness);
    }
    ++version_;
}

struct MeshFields {
    static void Describe(TypeBuilder<Mesh>& type) {
        type.Field("vertices", &Mesh::vertices_)
            .Field("triangles", &Mesh::triangles_)
            .Field("uv", &Mesh::uv_)
            .Field("normals", &Mesh::normals_)
            .Field("tangents", &Mesh::tangents_)
            .Field("bounds", &Mesh::bounds_);
    }
};

ENGINE_REGISTER_TYPE(Mesh, "Mesh") {
    MeshFields::Describe(type);
}

}  // namespace engine
