#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset_importers.h"
#include "engine/render/model.h"

namespace engine {

// A glTF binary file refused as a model: where in its JSON (a JSON pointer such as
// "/accessors/3/bufferView", empty for the file's binary layout) and why.
class ModelFileError : public std::runtime_error {
public:
    ModelFileError(std::string jsonPath, std::string reason)
        : std::runtime_error(jsonPath.empty() ? reason : jsonPath + ": " + reason),
          jsonPath_(std::move(jsonPath)),
          reason_(std::move(reason)) {}
    const std::string& JsonPath() const { return jsonPath_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string jsonPath_;
    std::string reason_;
};

// What a .glb file makes: its model, and the meshes, materials and textures the model links to,
// named as content links reach them ("meshes/Body").
struct ImportedModel {
    std::unique_ptr<Model> model;
    std::vector<ImportedPart> parts;
};

// Reads a glTF 2.0 binary file: the triangle meshes of its primitives (positions, normals,
// tangents, the first texture coordinates), its materials' base colours and base-colour
// textures (PNG or JPEG, inside the file), and its nodes. The parser checks little of what
// the file claims, so every index, count and length is checked here before it is followed;
// a file that refers to files outside itself is refused, as are required extensions. Throws
// ModelFileError for anything it will not read.
ImportedModel ReadGlb(std::string_view bytes);

}  // namespace engine
