#include "engine/physics/internal/mesh_data.h"

#include <cmath>

namespace engine::detail {
namespace {

// Neighbours folded by less than this count as lying in one plane.
constexpr float kFlatEdgeAngle = 0.01f;

TriangleFrame FrameOf(const btVector3 (&corners)[3]) {
    TriangleFrame frame;
    const btVector3 cross = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    const btScalar area2 = cross.length2();
    if (area2 <= SIMD_EPSILON * SIMD_EPSILON) return frame;  // a sliver has no face
    frame.face = cross / btSqrt(area2);
    frame.faceOffset = frame.face.dot(corners[0]);
    for (int k = 0; k < 3; ++k) {
        const btVector3 outward = (corners[(k + 1) % 3] - corners[k]).cross(frame.face);
        frame.outward[k] = outward.normalized();
        frame.edgeOffset[k] = frame.outward[k].dot(corners[k]);
    }
    return frame;
}

}  // namespace

void MeshData::Prepare() {
    const int count = static_cast<int>(indices.size() / 3);
    flatEdges.assign(static_cast<std::size_t>(count), 0);
    frames.resize(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        btVector3 corners[3];
        Corners(t, corners);
        frames[static_cast<std::size_t>(t)] = FrameOf(corners);
        // Bullet files a single-part mesh's triangles under their own index.
        const btTriangleInfo* info = edges ? edges->find(btHashInt(t)) : nullptr;
        if (!info) continue;
        const float angles[3] = {info->m_edgeV0V1Angle, info->m_edgeV1V2Angle,
                                 info->m_edgeV2V0Angle};
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(angles[k]) < kFlatEdgeAngle) flatEdges[t] |= 1u << k;
        }
    }
    grid.Build(vertices, indices);
}

}  // namespace engine::detail
