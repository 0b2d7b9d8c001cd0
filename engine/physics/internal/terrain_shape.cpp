#include "engine/physics/internal/terrain_shape.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

TerrainShape::TerrainShape(int size, const float* heights, float maxHeight)
    : btHeightfieldTerrainShape(size, size, heights, 1.0f, 0.0f, maxHeight, 1, PHY_FLOAT, false),
      size_(size) {
    // Block b covers the heights b * kBlock to b * kBlock + kBlock: every corner of its cells.
    blocks_ = (size - 2) / kBlock + 1;
    highest_.assign(static_cast<std::size_t>(blocks_) * blocks_, -BT_LARGE_FLOAT);
    for (int bz = 0; bz < blocks_; ++bz) {
        for (int bx = 0; bx < blocks_; ++bx) {
            float& top = highest_[static_cast<std::size_t>(bz) * blocks_ + bx];
            for (int z = bz * kBlock; z <= std::min(bz * kBlock + kBlock, size - 1); ++z) {
                for (int x = bx * kBlock; x <= std::min(bx * kBlock + kBlock, size - 1); ++x)
                    top = std::max(top, heights[static_cast<std::size_t>(z) * size + x]);
            }
        }
    }
}

bool TerrainShape::Above(const btVector3& aabbMin, const btVector3& aabbMax) const {
    // The cells the box reaches, in grid units, with two to spare each side: more than Bullet's
    // own widening of its range, so that every triangle it would visit lies in these blocks.
    float cells[2][2];
    for (int side = 0; side < 2; ++side) {
        const btVector3& corner = side == 0 ? aabbMin : aabbMax;
        for (int k = 0; k < 2; ++k) {
            const int axis = k == 0 ? 0 : 2;
            cells[side][k] = corner[axis] / m_localScaling[axis] + m_localOrigin[axis];
        }
    }
    int range[2][2];
    for (int k = 0; k < 2; ++k) {
        if (!std::isfinite(cells[0][k]) || !std::isfinite(cells[1][k])) return false;
        const float low = std::clamp(std::floor(cells[0][k]) - 2, 0.0f, float(size_ - 2));
        const float high = std::clamp(std::ceil(cells[1][k]) + 2, 0.0f, float(size_ - 2));
        range[k][0] = static_cast<int>(low) / kBlock;
        range[k][1] = static_cast<int>(high) / kBlock;
    }
    float top = -BT_LARGE_FLOAT;
    for (int bz = range[1][0]; bz <= range[1][1]; ++bz) {
        for (int bx = range[0][0]; bx <= range[0][1]; ++bx)
            top = std::max(top, highest_[static_cast<std::size_t>(bz) * blocks_ + bx]);
    }
    // A corner's height in the shape's frame, as Bullet places it; the highest stays highest.
    return (top - m_localOrigin.getY()) * m_localScaling.getY() < aabbMin.getY();
}

void TerrainShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                       const btVector3& aabbMax) const {
    if (Above(aabbMin, aabbMax)) return;
    btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
}

void TerrainShape::Raycast(btTriangleCallback* callback, const btVector3& from,
                           const btVector3& to) const {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    if (Above(lo, hi)) return;
    performRaycast(callback, from, to);
}

}  // namespace engine::detail
