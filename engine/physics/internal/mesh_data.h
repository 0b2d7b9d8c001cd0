#pragma once

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/kept_recent.h"
#include "engine/physics/internal/mesh_grid.h"

namespace engine::detail {

// A triangle's planes, worked out once: contact tests reject most triangles by them alone.
struct TriangleFrame {
    btVector3 face{0, 0, 0};  // unit normal by the winding; zero for a sliver
    // Unit, in the triangle's plane, pointing out of the edge from corner k to the next one.
    btVector3 outward[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    btScalar faceOffset = 0;             // face · corner 0
    btScalar edgeOffset[3] = {0, 0, 0};  // outward[k] · corner k
};

// The triangles behind a mesh shape, scaled, in the layout Bullet reads them in, and what is
// worked out from them once: Bullet's tree over them and its map of shared edges, each
// triangle's planes and flat edges, and the grid. Nothing of it changes once built, so the
// worlds of a process share it (see SharedMeshGeometry): a batch of races on one level builds
// its track once, however many engines race it.
class MeshGeometry {
public:
    MeshGeometry(std::size_t key, std::vector<float> vertices, std::vector<int> indices);
    MeshGeometry(const MeshGeometry&) = delete;
    MeshGeometry& operator=(const MeshGeometry&) = delete;

    // Builds the rest the first time; a thread asking meanwhile waits for it.
    void Build();

    // A shape of its own for one world's collider, on the shared tree and edge map.
    std::unique_ptr<btBvhTriangleMeshShape> MakeShape() const;

    const std::size_t key;              // a hash of the triangles, for finding them again
    const std::vector<float> vertices;  // x, y, z per vertex
    const std::vector<int> indices;     // three per triangle, all valid

    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    void Corners(int triangle, btVector3 (&out)[3]) const {
        for (int k = 0; k < 3; ++k) {
            const float* v = &vertices[3 * static_cast<std::size_t>(indices[3 * triangle + k])];
            out[k].setValue(v[0], v[1], v[2]);
        }
    }
    const TriangleFrame& Frame(int triangle) const {
        return frames_[static_cast<std::size_t>(triangle)];
    }
    // Bit k is set when the triangle's edge from corner k to the next one is shared with a
    // neighbour lying in the same plane.
    const std::uint8_t* FlatEdges() const { return flatEdges_.data(); }
    const MeshGrid& Grid() const { return grid_; }

private:
    void Prepare();

    std::once_flag built_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
    // Built with the tree, which it owns; the worlds' shapes borrow the tree from it.
    std::unique_ptr<btBvhTriangleMeshShape> tree_;
    // Which triangle edges are shared, so that contacts on the inside edges of a smooth surface
    // take the surface's normal rather than bumping bodies that slide over them.
    std::unique_ptr<btTriangleInfoMap> edges_;
    std::vector<std::uint8_t> flatEdges_;
    std::vector<TriangleFrame> frames_;
    MeshGrid grid_;
};

// Built mesh geometries, found again by their triangles, byte for byte. The ones asked for
// last, as many as hold `keptTriangles` between them (and the very last whatever its size), stay
// built for the next world that asks; the others go with the last collider holding them. Safe
// to use from many threads at once.
class MeshGeometryCache {
public:
    explicit MeshGeometryCache(std::size_t keptTriangles) : kept_(keptTriangles) {}
    std::shared_ptr<const MeshGeometry> Get(std::vector<float> vertices, std::vector<int> indices);

private:
    KeptRecent<MeshGeometry> kept_;  // spent in triangles
};

// The built geometry of these triangles, from the process's cache: every mesh of the levels a
// batch races stays built between its races.
std::shared_ptr<const MeshGeometry> SharedMeshGeometry(std::vector<float> vertices,
                                                       std::vector<int> indices);

// One world's hold on a mesh's geometry, with the marks its grid queries need. The shape's user
// pointer leads here, so that the engine's own contact tests and queries find the grid.
struct MeshData {
    explicit MeshData(std::shared_ptr<const MeshGeometry> built)
        : geometry(std::move(built)), marks(geometry->Grid()) {}

    template <class Visit>
    void ForEachNear(const btVector3& lo, const btVector3& hi, Visit&& visit) const {
        geometry->Grid().ForEachNear(marks, lo, hi, visit);
    }
    template <class Visit>
    void ForEachAlong(const btVector3& origin, const btVector3& direction, float length,
                      Visit&& visit) const {
        geometry->Grid().ForEachAlong(marks, origin, direction, length, visit);
    }

    std::shared_ptr<const MeshGeometry> geometry;
    mutable MeshGrid::Marks marks;  // a query at a time, as a world makes them
};

}  // namespace engine::detail
