/*
 * Registers MeshFilter as a content type that also runs in edit mode, with its private mesh
 * reference as "sharedMesh".
 */
#include "engine/geometry/mesh_filter.h"

#include "engine/content/registration.h"

namespace engine {

struct MeshFilterFields {
    static void Describe(TypeBuilder<MeshFilter>& type) {
        type.Field("sharedMesh", &MeshFilter::sharedMesh_);
    }
};

ENGINE_REGISTER_TYPE(MeshFilter, "MeshFilter") {
    MeshFilterFields::Describe(type);
    type.RunsInEditMode();
}

}  // namespace engine
