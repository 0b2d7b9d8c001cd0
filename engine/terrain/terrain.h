#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"
#include "engine/terrain/terrain_data.h"

namespace engine {

// The ground of a level, drawn from its terrain data: the grid's first sample at the object's
// origin, spreading along its local x and z axes.
class Terrain : public Component {
public:
    Ref<TerrainData> terrainData;  // authored

    // The world height of the ground under a world position; the object's own height when
    // there is no data.
    float SampleHeight(Vector3 worldPosition) const;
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
