#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <vector>

namespace engine::detail {

// Bullet's height field reads the heights of every cell under a body's box before it finds that
// the box lies above them all, and a runner on a track laid over a terrain meets the terrain's
// box every step. Blocks of cells keep their highest point here: a box above every block it
// reaches meets no triangle, and nothing is visited, exactly as when each triangle is looked at
// and passed over.
class TerrainShape : public btHeightfieldTerrainShape {
public:
    // A square grid of `size` x `size` heights, 0 to `maxHeight`, y up; Bullet reads them in place.
    TerrainShape(int size, const float* heights, float maxHeight);

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
    // Bullet's ray walk over the cells, passed over for a ray that stays above every block it
    // crosses: a runner's ground ray that meets the track first.
    void Raycast(btTriangleCallback* callback, const btVector3& from, const btVector3& to) const;

private:
    static constexpr int kBlock = 8;  // cells a block spans along each axis
    // Whether the box (in the shape's frame) lies above every triangle it could reach.
    bool Above(const btVector3& aabbMin, const btVector3& aabbMax) const;

    int size_ = 0;
    int blocks_ = 0;              // along each axis
    std::vector<float> highest_;  // per block, the highest of the heights its cells use
};

}  // namespace engine::detail
