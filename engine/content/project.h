#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content_io.h"
#include "engine/content/project_user.h"
#include "engine/math/layer_mask.h"

namespace engine {

struct SceneEntry {
    std::string name;
    std::string file;  // relative to the content folder, e.g. "scenes/game.json"
};

// project.json: the settings every scene of the game shares.
struct ProjectSettings {
    std::filesystem::path contentRoot;
    std::string productName = "Quillfen Runner";
    float fixedTimeStep = 0.02f;
    std::array<std::string, LayerMask::kLayerCount> layers{};
    // Row i, bit j: layers i and j collide. Symmetric; every pair collides unless listed.
    std::array<std::uint32_t, LayerMask::kLayerCount> collisionMatrix{};
    std::vector<SceneEntry> scenes;
    // Sections owned by other modules (the preference store, say), kept as authored; each is
    // declared by its module (DeclareProjectSection).
    Json extra = Json::object();

    ProjectSettings();
    const SceneEntry* FindScene(std::string_view name) const;
    bool LayersCollide(int a, int b) const;
};

// The fixed time step a project may set, in seconds. Below the least, the steps a frame needs to
// keep up with game time outrun the frame (the engine caps game time per frame at a third of a
// second); above the most, bodies move too far in a step for collisions to hold.
inline constexpr float kLeastFixedTimeStep = 0.001f;
inline constexpr float kMostFixedTimeStep = 0.1f;

// Declares a section of project.json that a module reads for itself, besides the engine's own
// ("productName", "fixedTimeStep", "layers", "collisionMatrix", "scenes"). Called once from a
// static initialiser, as types register:
//   [[maybe_unused]] static const bool declared = engine::DeclareProjectSection("preferences");
// Any key that no one declared is refused, as an unknown field of a scene file is.
bool DeclareProjectSection(std::string name);
// The same, for a section the module wants refused at load when it is wrong: `check` reads the
// section's value and fails through the reader, which names project.json and the JSON path.
using ProjectSectionCheck = void (*)(const Json& section, ContentReader& reader);
bool DeclareProjectSection(std::string name, ProjectSectionCheck check);
// Every key project.json may have, sorted.
std::vector<std::string> ProjectSections();

// Reads <contentRoot>/project.json. Throws ContentError when it is missing or refused.
ProjectSettings LoadProject(const std::filesystem::path& contentRoot);
ProjectSettings ParseProject(const Json& document, const std::filesystem::path& contentRoot);

}  // namespace engine
