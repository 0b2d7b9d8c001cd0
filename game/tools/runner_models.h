#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/geometry/mesh.h"
#include "engine/render/material.h"
#include "engine/render/model.h"

// The runners' low-poly looks, made in code so that they can be made again: a model per skin
// (its parts' meshes and colours, posed as the skin templates pose them, feet on the ground at
// the model's origin), which `quillrun tool make-models` stores as assets/models/<skin>.glb for
// the skin templates to draw. The same call always makes the same model, bit for bit.
struct RunnerModel {
    std::string skin;  // "Courier", "Sprinter"
    std::vector<std::unique_ptr<engine::Mesh>> meshes;
    std::vector<std::unique_ptr<engine::Material>> materials;
    engine::Model model;  // links to the meshes and materials above
};

// Every skin the generator makes, in a fixed order.
std::vector<std::string> RunnerModelSkins();

// The skin's model; throws std::invalid_argument for a skin it does not make.
std::unique_ptr<RunnerModel> MakeRunnerModel(const std::string& skin);
