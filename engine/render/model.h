#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/ref.h"
#include "engine/geometry/mesh.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"

namespace engine {

// A model as a glTF binary file (.glb) holds it. Its meshes, materials and base-colour textures
// are parts of the file that content links to by kind and name ("models/Runner.glb#meshes/Body",
// "#materials/Jacket", "#textures/Palette"; by index where a name is missing or repeated); this
// asset says how they fit together. Geometry is in the engine's left-handed axes: the importer
// mirrors glTF's right-handed x and turns the triangles round, so a model that faces +z in its
// file faces Forward here; texture coordinates are turned upside down (v becomes 1 − v), as glTF
// counts rows from the top of an image and textures from the bottom.
class Model : public Asset {
public:
    // One glTF primitive: a mesh and what it is drawn with (none when the file says nothing).
    struct Surface {
        Ref<Mesh> mesh;
        int material = -1;  // into materials
    };
    struct ModelMaterial {
        // "_BaseColor" is the file's base colour factor, "_BaseMap" its base-colour texture.
        Ref<Material> material;
        Ref<Texture2D> baseColorTexture;
    };
    // A place in the model's hierarchy, posed relative to its parent.
    struct Node {
        std::string name;
        int parent = -1;  // into nodes; -1 for a root
        Vector3 localPosition = Vector3::Zero();
        Quaternion localRotation = Quaternion::Identity();
        Vector3 localScale = Vector3::One();
        std::vector<int> surfaces;  // into surfaces
    };

    std::vector<Surface> surfaces;
    std::vector<ModelMaterial> materials;
    std::vector<Ref<Texture2D>> textures;
    std::vector<Node> nodes;

    // The node of that name, or null.
    const Node* FindNode(std::string_view name) const;
};

}  // namespace engine
