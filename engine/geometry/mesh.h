#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// Triangle geometry shared by mesh filters and mesh colliders. Triangles are triples of
// indices into the vertex list; a triangle's front face is the side Cross(b - a, c - a)
// points to (clockwise winding seen from the front, in the engine's left-handed axes).
// The per-vertex lists (uv, normals, tangents) are either empty or one entry per vertex.
class Mesh : public Asset {
public:
    using Asset::Asset;

    const std::vector<Vector3>& Vertices() const { return vertices_; }
    // Refused, with an error, when the triangles refer past the new vertex count. A new
    // vertex count drops the per-vertex lists that no longer fit.
    bool SetVertices(std::vector<Vector3> vertices);
    const std::vector<int>& Triangles() const { return triangles_; }
    // Refused, with an error, unless a multiple of three indices into the vertex list.
    bool SetTriangles(std::vector<int> triangles);
    // The first texture channel.
    const std::vector<Vector2>& UV() const { return uv_; }
    bool SetUV(std::vector<Vector2> uv);
    const std::vector<Vector3>& Normals() const { return normals_; }
    bool SetNormals(std::vector<Vector3> normals);
    // Direction along u in xyz, and in w the sign that gives the direction along v as
    // Cross(normal, tangent) × w.
    const std::vector<Vector4>& Tangents() const { return tangents_; }
    bool SetTangents(std::vector<Vector4> tangents);
    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }

    int VertexCount() const { return static_cast<int>(vertices_.size()); }
    void Clear();

    // The box around the vertices.
    void RecalculateBounds();
    // Each vertex takes the area-weighted average of the normals of its triangles.
    void RecalculateNormals();
    // From the triangles, the normals and the first texture channel, which must be there.
    void RecalculateTangents();

    // Bumped by every change of the geometry; colliders rebuild when it moves.
    std::uint32_t Version() const { return version_; }

private:
    friend struct MeshFields;

    template <class T>
    bool SetPerVertex(std::vector<T>& list, std::vector<T> values, const char* what);
    std::vector<Vector3> FaceNormalSums() const;

    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    std::vector<Vector2> uv_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    Bounds bounds_;
    std::uint32_t version_ = 0;
};

}  // namespace engine
