#include "engine/terrain/terrain.h"

#include "engine/content/registration.h"
#include "engine/core/transform.h"

namespace engine {

float Terrain::SampleHeight(Vector3 worldPosition) const {
    const Transform& transform = GetTransform();
    const TerrainData* data = terrainData.Get();
    if (!data) return transform.Position().y;
    const Vector3 local = transform.InverseTransformPoint(worldPosition);
    return transform
        .TransformPoint({local.x, data->GetInterpolatedHeight(local.x, local.z), local.z})
        .y;
}

detail::ShapeSpec TerrainCollider::Spec() const {
    detail::ShapeSpec spec;
    spec.kind = detail::ShapeSpec::Kind::HeightField;
    if (const TerrainData* data = terrainData.Get()) {
        spec.size = data->Size();
        spec.heights = data->Heights().data();
        spec.resolution = data->HeightmapResolution();
        spec.heightsId = data->Id();
        spec.heightsVersion = data->Version();
    }
    return spec;
}

ENGINE_REGISTER_TYPE(Terrain, "Terrain") {
    type.RunsInEditMode().Field("terrainData", &Terrain::terrainData);
}

ENGINE_REGISTER_TYPE(TerrainCollider, "TerrainCollider") {
    type.Base<Collider>().Field("terrainData", &TerrainCollider::terrainData);
}

}  // namespace engine
