// Loads the built-in race's track mesh as the asset database does, from each of the two forms
// a generated mesh can be stored in: the mesh's JSON asset and a glTF binary file. Both are made
// from the track the race draws, so they hold the same mesh; the file sizes are reported beside
// the load times ("bytes").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/core/scene.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gltf_export.h"
#include "engine/render/model.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

namespace fs = std::filesystem;

// A content folder holding the race's track mesh in both forms, made once.
struct TrackForms {
    fs::path root =
        fs::temp_directory_path() / ("quillfen_track_forms_" + std::to_string(getpid()));
    std::size_t jsonBytes = 0;
    std::size_t glbBytes = 0;
    int vertices = 0;
    std::string meshName;

    TrackForms() {
        engine::Engine engine;
        engine::ApplyProject(engine, engine::LoadProject(QUILLFEN_CONTENT_DIR));
        engine::PhysicsWorld::Install(engine);
        engine::Scene& race = *engine.Scenes().LoadScene("race");
        engine::Mesh& mesh =
            *race.FindObject("Track")->GetComponent<engine::MeshFilter>()->SharedMesh();
        vertices = mesh.VertexCount();
        meshName = mesh.Name();
        fs::create_directories(root / "assets/meshes");
        const std::string json = engine::SaveAsset(engine, mesh).dump();
        engine::Model model;
        model.surfaces.push_back({mesh, -1});
        const std::string glb = engine::WriteGlb(model);
        engine::WriteFileAtomically(root / "assets/meshes/track.json", json);
        engine::WriteFileAtomically(root / "assets/meshes/track.glb", glb);
        jsonBytes = json.size();
        glbBytes = glb.size();
    }
    ~TrackForms() { fs::remove_all(root); }
};

const TrackForms& Forms() {
    static const TrackForms forms;
    return forms;
}

void LoadTrack(benchmark::State& state, const std::string& path, std::size_t bytes) {
    const TrackForms& forms = Forms();
    int vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            engine::Engine engine;
            engine.Assets().SetContentRoot(forms.root);
            state.ResumeTiming();
            vertices = dynamic_cast<engine::Mesh&>(engine.Assets().Load(path)).VertexCount();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    if (vertices != forms.vertices) state.SkipWithError("the mesh read back is not the track");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["vertices"] = vertices;
}

void BM_LoadTrackMeshJson(benchmark::State& state) {
    LoadTrack(state, "meshes/track", Forms().jsonBytes);
}
void BM_LoadTrackMeshGlb(benchmark::State& state) {
    LoadTrack(state, "meshes/track.glb#meshes/" + Forms().meshName, Forms().glbBytes);
}
BENCHMARK(BM_LoadTrackMeshJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTrackMeshGlb)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
