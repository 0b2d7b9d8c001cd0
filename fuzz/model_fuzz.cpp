// Feeds arbitrary bytes to the glTF model importer. Every input must be either read or refused
// with a ModelFileError; nothing else may escape, crash, read out of bounds or leak. A model that
// was read must write out and read back with the same meshes, materials and nodes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/render/gltf_export.h"
#include "engine/render/gltf_import.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    engine::ImportedModel first;
    try {
        first = engine::ReadGlb(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const engine::ModelFileError&) {
        return 0;  // refused: the answer to most inputs
    }
    engine::ImportedModel second;
    try {
        second = engine::ReadGlb(engine::WriteGlb(*first.model));
    } catch (const engine::ModelFileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        Broken("a model that was read does not read back from what it writes");
    }
    const engine::Model &a = *first.model, &b = *second.model;
    if (a.surfaces.size() != b.surfaces.size() || a.materials.size() != b.materials.size() ||
        a.nodes.size() != b.nodes.size())
        Broken("a model reads back with other meshes, materials or nodes");
    for (std::size_t i = 0; i < a.surfaces.size(); ++i) {
        if (a.surfaces[i].mesh->Triangles() != b.surfaces[i].mesh->Triangles())
            Broken("a mesh reads back with other triangles");
    }
    return 0;
}
