/*
 * Creates a new terrain file, checking the content folder, path, resolution and size in that
 * order, so that nothing is written until all four have passed.
 */
#include "app/tool_new_terrain.h"

#include <fmt/core.h>

#include <cmath>
#include <ostream>

#include "app/content_dir.h"
#include "engine/content/json_file.h"
#include "engine/terrain/terrain_data.h"

namespace quillrun {

int RunNewTerrain(const std::filesystem::path& contentDir, const std::string& path, int resolution,
                  engine::Vector3 size, std::ostream& out, std::ostream& errors) {
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    if (const std::string refused = engine::CheckContentPath(path); !refused.empty()) {
        errors << path << ": " << refused << '\n';
        return 2;
    }
    // Both limits are themselves accepted.
    if (resolution < engine::TerrainData::kMinResolution ||
        resolution > engine::TerrainData::kMaxResolution) {
        errors << fmt::format("the resolution {} is outside {}..{}\n", resolution,
                              engine::TerrainData::kMinResolution,
                              engine::TerrainData::kMaxResolution);
        return 2;
    }
    // The comparisons are negated as a whole so that NaN is refused too: comparing with NaN gives
    // false. Infinity passes `> 0`, hence the isfinite checks. A height of 0 is allowed, a width
    // or length of 0 is not.
    if (!(size.x > 0 && size.z > 0 && size.y >= 0) || !std::isfinite(size.x) ||
        !std::isfinite(size.y) || !std::isfinite(size.z)) {
        errors
            << "the size must be finite, wider and longer than zero, and of no negative height\n";
        return 2;
    }
    try {
        // The caller gives the path without its extension: "hills/first" becomes
        // "assets/hills/first.terrain".
        const std::string relative = "assets/" + path + ".terrain";
        const std::filesystem::path file = engine::ContentFile(contentDir, relative);
        // Checked before any folder is made, so this refusal leaves the disk as it was.
        if (std::filesystem::exists(file)) {
            errors << relative << " exists already; remove it first to start the terrain afresh\n";
            return 1;
        }
        // The path may name folders that do not exist yet; those already there are no error.
        std::filesystem::create_directories(file.parent_path());
        engine::WriteFileAtomically(file, engine::TerrainData(resolution, size).Encode());
        out << fmt::format("wrote {} ({} x {}, {} x {} x {})\n", relative, resolution, resolution,
                           size.x, size.y, size.z)
            << WroteInto(contentDir) << '\n';
        return 0;
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
}

}  // namespace quillrun
