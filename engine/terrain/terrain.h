#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/terrain/terrain_data.h"

namespace engine {

class Mesh;

// The ground of a level, drawn from its terrain data in `materialTemplate` (white without one):
// the grid's first sample at the object's origin, spreading along its local x and z axes. The
// surface is made again whenever the data changes.
class Terrain : public Component, public SurfaceSource {
public:
    Terrain();
    ~Terrain() override;

    Ref<TerrainData> terrainData;    // authored
    Ref<Material> materialTemplate;  // authored

    void OnEnable() override;
    void OnDisable() override;
    void GatherSurfaces(std::vector<Surface>& out) override;
    // The surface drawn now: one vertex a sample; null without data.
    const Mesh* SurfaceMesh();

    // The world height of the ground under a world position; the object's own height when
    // there is no data.
    float SampleHeight(Vector3 worldPosition) const;

private:
    std::unique_ptr<Mesh> mesh_;
    ObjectId builtFrom_;
    std::uint32_t builtVersion_ = 0;
};

// The terrain data as a static collision surface on the object's layer, over Bullet's height
// field: runners stand on it and rays and sphere overlaps find it, from either side. Painting
// the data rebuilds it before the next step or query.
class TerrainCollider : public Collider {
public:
    Ref<TerrainData> terrainData;  // authored

    detail::ShapeSpec Spec() const override;
};

}  // namespace engine
