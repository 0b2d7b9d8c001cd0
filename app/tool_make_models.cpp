/*
 * Writes one binary glTF file for each runner skin and reports its size in meshes and triangles.
 * The skins are handled one after another, each model being built, written and released before the
 * next, so files already written stay in place if a later skin fails. The closing line that names
 * the folder appears only when all of them succeeded.
 */
#include "app/tool_make_models.h"

#include <fmt/core.h>

#include <ostream>

#include "app/content_dir.h"
#include "engine/content/json_file.h"
#include "engine/render/gltf_export.h"
#include "game/tools/runner_models.h"

namespace quillrun {

int RunMakeModels(const std::filesystem::path& contentDir, std::ostream& out,
                  std::ostream& errors) {
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    try {
        for (const std::string& skin : RunnerModelSkins()) {
            const std::unique_ptr<RunnerModel> made = MakeRunnerModel(skin);
            const std::string file = "assets/models/" + skin + ".glb";
            const std::filesystem::path path = engine::ContentFile(contentDir, file);
            std::filesystem::create_directories(path.parent_path());
            engine::WriteFileAtomically(path, engine::WriteGlb(made->model));
            std::size_t triangles = 0;
            // The triangle list holds three indices per triangle, so 36 entries count as 12.
            for (const auto& mesh : made->meshes) triangles += mesh->Triangles().size() / 3;
            out << fmt::format("{}: {} meshes, {} triangles -> {}\n", skin, made->meshes.size(),
                               triangles, file);
        }
    } catch (const std::exception& error) {
        errors << error.what() << '\n';
        return 1;
    }
    out << WroteInto(contentDir) << '\n';
    return 0;
}

}  // namespace quillrun
