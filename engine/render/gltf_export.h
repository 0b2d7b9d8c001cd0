#pragma once

#include <string>

#include "engine/render/model.h"

namespace engine {

// A model as a glTF 2.0 binary file, which ReadGlb reads back as the same model: the same
// vertices, normals and tangents bit for bit (mirrored into glTF's right-handed axes and back),
// texture coordinates to a float's rounding (turned upside down and back; exactly where v is 0
// or at least 0.5), triangles, materials, textures (written as PNG) and nodes. Meshes take the
// names of their Mesh assets, so a surface's part is "meshes/<its mesh's name>". Every surface must
// have its mesh, with triangles; a node's surfaces become one glTF mesh. Throws
// std::invalid_argument for a model that breaks those rules or refers past its own lists.
std::string WriteGlb(const Model& model);

}  // namespace engine
