// Feeds arbitrary bytes to the scene loader as a scene file. Every input must be either loaded
// or refused with a ContentError; nothing else may escape, crash or leak.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    engine::Engine engine;
    static const engine::ProjectSettings project = [] {
        engine::Engine loader;
        return engine::LoadProject(QUILLFEN_CONTENT_DIR);
    }();
    engine::ApplyProject(engine, project);
    engine::Scene& scene = engine.Scenes().CreateScene("fuzz");
    try {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        engine::SceneReader reader(engine, "fuzz.json", scene);
        for (engine::SceneObject* root : reader.Read(engine::ParseJson(text, "fuzz.json"))) {
            engine.GetLifecycle().Unstage(*root);
        }
        engine.Tick(0.02f);
    } catch (const engine::ContentError&) {
        // Refused: the expected answer to most inputs.
    }
    return 0;
}
