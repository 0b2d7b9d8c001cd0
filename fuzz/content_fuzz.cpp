// Feeds arbitrary bytes to the content loader: as a scene file, brought to life and ticked, then
// saved, formatted, read back and copied; and as project settings. Every input must be either
// taken or refused with a ContentError; nothing else may escape, crash, overflow the stack or
// leak, and a scene that was taken must read back from what it saves.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/scene/instantiate.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

// What the loader took must survive its own round trip; anything else is a fault to report.
[[noreturn]] void Broken(const char* what, const engine::ContentError& error) {
    std::fprintf(stderr, "%s: %s\n", what, error.what());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    engine::Engine engine;
    static const engine::ProjectSettings project = [] {
        engine::Engine loader;
        return engine::LoadProject(QUILLFEN_CONTENT_DIR);
    }();
    engine::ApplyProject(engine, project);
    engine::Scene& scene = engine.Scenes().CreateScene("fuzz");
    engine::Json document;
    try {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        document = engine::ParseJson(text, "fuzz.json");
    } catch (const engine::ContentError&) {
        return 0;  // malformed or nested too deeply
    }
    try {
        engine::ParseProject(document, QUILLFEN_CONTENT_DIR);
    } catch (const engine::ContentError&) {
    }
    std::vector<engine::SceneObject*> roots;
    try {
        engine::SceneReader reader(engine, "fuzz.json", scene);
        roots = reader.Read(document);
    } catch (const engine::ContentError&) {
        return 0;  // refused: the expected answer to most inputs
    }
    for (engine::SceneObject* root : roots) engine.GetLifecycle().Unstage(*root);
    engine.Tick(0.02f);

    const engine::Json saved = engine::SaveScene(scene);
    try {
        const engine::Json again = engine::ParseJson(engine::FormatContent(saved), "saved.json");
        engine::Scene& copy = engine.Scenes().CreateScene("copy");
        engine::SceneReader reader(engine, "saved.json", copy);
        reader.Read(again);
    } catch (const engine::ContentError& error) {
        Broken("a saved scene does not read back", error);
    }
    try {
        for (std::size_t i = 0; i < scene.RootCount() && i < 4; ++i)
            engine::Instantiate(scene.RootAt(i));
    } catch (const engine::ContentError& error) {
        Broken("a loaded object cannot be copied", error);
    }
    engine.Tick(0.02f);
    return 0;
}
