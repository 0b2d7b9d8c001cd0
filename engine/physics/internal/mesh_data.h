#pragma once

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstdint>
#include <memory>
#include <vector>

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

// The triangles behind a mesh shape, scaled, in the layout Bullet reads them in. The shape's
// user pointer leads here, so that the engine's own contact tests and queries find the grid.
struct MeshData {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> indices;     // three per triangle
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    // Which triangle edges are shared, so that contacts on the inside edges of a smooth surface
    // take the surface's normal rather than bumping bodies that slide over them.
    std::unique_ptr<btTriangleInfoMap> edges;
    // Per triangle, bit k is set when its edge from corner k to the next one is shared with a
    // neighbour lying in the same plane.
    std::vector<std::uint8_t> flatEdges;
    std::vector<TriangleFrame> frames;
    MeshGrid grid;

    // Works out the flat edges (from `edges`), the frames and the grid.
    void Prepare();

    void Corners(int triangle, btVector3 (&out)[3]) const {
        for (int k = 0; k < 3; ++k) {
            const float* v = &vertices[3 * static_cast<std::size_t>(indices[3 * triangle + k])];
            out[k].setValue(v[0], v[1], v[2]);
        }
    }
};

}  // namespace engine::detail
