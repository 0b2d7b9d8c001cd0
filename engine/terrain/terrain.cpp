/*
 * Presents one set of terrain data as a drawn surface and as a collision shape. While enabled, the
 * terrain is listed with the renderer, and gathering its surfaces builds or reuses a mesh cached
 * under the data's id and version. The collider passes the same id and version along with the
 * heights. Height queries read the data directly and need no mesh.
 */
#include "engine/terrain/terrain.h"

#include "engine/content/registration.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"

namespace engine {

// Defined here, where Mesh is a complete type, because destroying the unique_ptr needs it and the
// header only declares it.
Terrain::Terrain() = default;
Terrain::~Terrain() = default;

void Terrain::OnEnable() {
    Renderer::Of(GetEngine()).Add(*this);
}

void Terrain::OnDisable() {
    Renderer::Of(GetEngine()).Remove(*this);
}

const Mesh* Terrain::SurfaceMesh() {
    const TerrainData* data = terrainData.Get();
    if (!data) return nullptr;
    // Both keys are needed: the version shows edits to the same data, and the id shows a swap to
    // other data that may have an equal version.
    if (mesh_ && builtFrom_ == data->Id() && builtVersion_ == data->Version()) return mesh_.get();
    const int r = data->HeightmapResolution();
    const Vector3 size = data->Size();
    // Needs at least two samples a side. With 3 the step is 0.5, putting columns at 0, half and
    // the full width.
    const float step = 1.0f / static_cast<float>(r - 1);
    std::vector<Vector3> vertices;
    vertices.reserve(static_cast<std::size_t>(r) * r);
    for (int row = 0; row < r; ++row) {
        for (int c = 0; c < r; ++c)
            vertices.push_back(
                {size.x * c * step, size.y * data->GetHeight(c, row), size.z * row * step});
    }
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(r - 1) * (r - 1) * 6);
    for (int row = 0; row + 1 < r; ++row) {
        for (int c = 0; c + 1 < r; ++c) {
            // With r = 3 the first cell has corners 0, 1, 3, 4 and gives triangles 0, 3, 1 and 3,
            // 4, 1.
            const int here = row * r + c, right = here + 1, ahead = here + r, both = ahead + 1;
            // Facing up, wound as the track's surface is.
            triangles.insert(triangles.end(), {here, ahead, right, ahead, both, right});
        }
    }
    // This destroys the previous mesh, so a pointer from an earlier call must not be kept across a
    // data change.
    mesh_ = std::make_unique<Mesh>();
    mesh_->SetVertices(std::move(vertices));
    mesh_->SetTriangles(std::move(triangles));
    mesh_->RecalculateNormals();
    mesh_->RecalculateBounds();
    builtFrom_ = data->Id();
    builtVersion_ = data->Version();
    return mesh_.get();
}

void Terrain::GatherSurfaces(std::vector<Surface>& out) {
    const Mesh* mesh = SurfaceMesh();
    if (!mesh) return;
    const Transform& transform = GetTransform();
    out.push_back(
        {mesh, materialTemplate.Get(),
         Matrix4x4::TRS(transform.Position(), transform.Rotation(), transform.LossyScale())});
}

float Terrain::SampleHeight(Vector3 worldPosition) const {
    const Transform& transform = GetTransform();
    const TerrainData* data = terrainData.Get();
    if (!data) return transform.Position().y;
    // The lookup works in local space; the position's own local height is dropped and the ground's
    // put in its place before mapping back.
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
        // A bare pointer, not a copy, so the heights must outlive the use of the spec.
        spec.heights = data->Heights().data();
        spec.resolution = data->HeightmapResolution();
        spec.heightsId = data->Id();
        spec.heightsVersion = data->Version();
    }
    return spec;
}

ENGINE_REGISTER_TYPE(Terrain, "Terrain") {
    type.RunsInEditMode()
        .Field("terrainData", &Terrain::terrainData)
        .Field("materialTemplate", &Terrain::materialTemplate);
}

ENGINE_REGISTER_TYPE(TerrainCollider, "TerrainCollider") {
    type.Base<Collider>().Field("terrainData", &TerrainCollider::terrainData);
}

}  // namespace engine
