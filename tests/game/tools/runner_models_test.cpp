/*
 * Holds the runner models to one reference, what MakeRunnerModel returns, at three stages. The
 * stored files must equal its exported bytes, its geometry must face outwards and fit the runner's
 * capsule, and the skin templates must use the meshes and materials of those files. The last test
 * then loads the race in a whole engine and counts, through its own render back end, how often
 * each mesh is drawn. Content is found through ContentDir, so these tests need the real content
 * folder and not made-up data.
 */
#include "game/tools/runner_models.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gltf_export.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

using engine::Vector3;

std::filesystem::path ContentDir() {
    // An empty variable counts as unset; otherwise it would name the working directory.
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    // Four steps up from this source file: tools, game, tests, then the root that holds content.
    // Moving the file to another depth changes the count needed.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
           "content";
}

TEST(RunnerModels, TheContentsModelsAreWhatTheGeneratorMakes) {
    for (const std::string& skin : RunnerModelSkins()) {
        const std::string file = "assets/models/" + skin + ".glb";
        // The model made here is a temporary that lives to the end of the full expression, long
        // enough for WriteGlb to return its bytes. The comparison is byte for byte, so a change to
        // the generator or to the exporter's output calls for the files to be made again.
        EXPECT_EQ(engine::ReadFileBytes(ContentDir() / file, file),
                  engine::WriteGlb(MakeRunnerModel(skin)->model))
            << file << " is not what the generator makes now: run `quillrun tool make-models`";
    }
}

// Six times the volume the triangles enclose, positive when they all face outwards.
double SignedVolume(const engine::Mesh& mesh) {
    // Each triangle adds the signed volume, times six, of the tetrahedron it forms with the
    // origin. For (1,0,0), (0,1,0), (0,0,1) the cross product of the last two is (1,0,0) and the
    // sum grows by 1, six times 1/6. Where the solid stands does not matter, as long as it is
    // closed.
    double volume = 0;
    const auto& v = mesh.Vertices();
    const auto& t = mesh.Triangles();
    for (std::size_t i = 0; i < t.size(); i += 3)
        volume += Vector3::Dot(v[t[i]], Vector3::Cross(v[t[i + 1]], v[t[i + 2]]));
    return volume;
}

TEST(RunnerModels, PartsFaceOutwardsAndTheFigureStandsInsideTheRunner) {
    for (const std::string& skin : RunnerModelSkins()) {
        const std::unique_ptr<RunnerModel> made = MakeRunnerModel(skin);
        for (const auto& mesh : made->meshes) {
            // A triangle (a, b, c) faces along Cross(b - a, c - a), so a closed solid whose
            // faces all face out has a positive volume.
            if (mesh->Name() == "Headband") {
                // The headband is judged by its normals instead of its volume: flattened to the
                // horizontal, each has to point away from the y axis.
                for (std::size_t i = 0; i < mesh->Normals().size(); ++i) {
                    Vector3 out = mesh->Vertices()[i];
                    out.y = 0;
                    EXPECT_GT(Vector3::Dot(mesh->Normals()[i], out), 0) << skin << " headband";
                }
            } else {
                EXPECT_GT(SignedVolume(*mesh), 0) << skin << " " << mesh->Name();
            }
        }
        // The whole figure, through its nodes' poses: feet on the ground, inside the runner's
        // capsule (radius 0.5, two metres tall) but for the head's top.
        const engine::Model& model = made->model;
        std::vector<engine::Matrix4x4> world(model.nodes.size());
        float lowest = 1e9f, highest = -1e9f, widest = 0;
        for (std::size_t n = 0; n < model.nodes.size(); ++n) {
            const engine::Model::Node& node = model.nodes[n];
            const engine::Matrix4x4 local =
                engine::Matrix4x4::TRS(node.localPosition, node.localRotation, node.localScale);
            // A parent's matrix must already be filled in when its child is reached, so this
            // relies on parents standing before their children in the node list. A negative parent
            // marks a root.
            world[n] =
                node.parent < 0 ? local : world[static_cast<std::size_t>(node.parent)] * local;
            // A node without surfaces adds no points, but its matrix still carries its children's
            // poses.
            for (int s : node.surfaces) {
                for (Vector3 v : model.surfaces[static_cast<std::size_t>(s)].mesh->Vertices()) {
                    const Vector3 p = world[n].MultiplyPoint3x4(v);
                    lowest = std::min(lowest, p.y);
                    highest = std::max(highest, p.y);
                    // The distance from the vertical axis, to be held against the capsule's
                    // radius: a point at x = 0.3, z = 0.4 is 0.5 out at whatever height.
                    widest = std::max(widest, std::sqrt(p.x * p.x + p.z * p.z));
                }
            }
        }
        EXPECT_NEAR(lowest, 0, 1e-5f) << skin;
        EXPECT_LT(highest, 2.2f) << skin;
        EXPECT_GT(highest, 1.9f) << skin;
        EXPECT_LT(widest, 0.55f) << skin;
    }
}

// Searches depth first, the root included, and returns the first match or null. With two parts of
// one name, the earlier in child order wins.
engine::Transform* FindBelow(engine::Transform& root, const std::string& name) {
    if (root.Owner().Name() == name) return &root;
    for (int i = 0; i < root.ChildCount(); ++i) {
        if (engine::Transform* found = FindBelow(root.GetChild(i), name)) return found;
    }
    return nullptr;
}

// A back end that counts the surfaces drawn with each mesh.
class CountedFrames : public engine::RenderBackend {
public:
    void Draw(const engine::RenderFrame& frame, engine::RenderStats&) override {
        // Emptied at each draw, so the counts are those of the latest frame and do not add up over
        // several.
        drawn.clear();
        // One mesh may come in more than one batch, so the instance counts are summed; a mesh's
        // entry starts at 0.
        for (const engine::MeshBatch& batch : frame.batches)
            drawn[batch.mesh] += batch.instanceCount;
    }
    std::map<const engine::Mesh*, int> drawn;
};

// The skin templates draw the models' parts where the models have them, and the race's skin
// selectors show one skin a runner.
TEST(RunnerModels, TheRaceDrawsEveryRunnerInOneSkinOfTheModels) {
    engine::Engine engine;
    engine::ApplyProject(engine, engine::LoadProject(ContentDir()));
    engine::PhysicsWorld::Install(engine);
    for (const std::string& skin : RunnerModelSkins()) {
        const std::unique_ptr<RunnerModel> made = MakeRunnerModel(skin);
        engine::SceneObject& dressed = engine.Assets().LoadTemplate("skins/" + skin);
        for (const engine::Model::Node& node : made->model.nodes) {
            // Nodes without surfaces are mere pivots and have no mesh or material to compare.
            if (node.surfaces.empty()) continue;
            engine::Transform* part = FindBelow(dressed.GetTransform(), node.name);
            ASSERT_NE(part, nullptr) << skin << " has no " << node.name;
            const engine::Model::Surface& surface = made->model.surfaces[node.surfaces[0]];
            const std::string file = "models/" + skin + ".glb";
            auto* filter = part->GetComponent<engine::MeshFilter>();
            auto* renderer = part->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(filter && renderer) << skin << " " << node.name;
            // Compares addresses: the template must refer to the very mesh loaded from the skin's
            // file, not to an equal copy. The freshly made model only supplies the name to look
            // up.
            EXPECT_EQ(filter->SharedMesh().Get(),
                      engine.Assets().Find(file + "#meshes/" + surface.mesh->Name()))
                << skin << " " << node.name;
            const engine::Material& material =
                *made->materials[static_cast<std::size_t>(surface.material)];
            EXPECT_EQ(renderer->SharedMaterial().Get(),
                      engine.Assets().Find(file + "#materials/" + material.Name()))
                << skin << " " << node.name;
            EXPECT_EQ(part->LocalPosition(), node.localPosition) << skin << " " << node.name;
            EXPECT_EQ(part->LocalScale(), node.localScale) << skin << " " << node.name;
        }
    }

    CountedFrames counted;
    // The engine keeps a plain pointer to this local back end, so it is taken out again below,
    // before the object goes out of scope.
    engine::Renderer::Of(engine).SetBackend(&counted);
    engine.Scenes().LoadScene("race");
    engine.Tick(1.0f / 60);
    engine::Renderer::Of(engine).SetBackend(nullptr);
    int bodies = 0, heads = 0, arms = 0;
    for (const std::string& skin : RunnerModelSkins()) {
        const std::string file = "models/" + skin + ".glb#meshes/";
        const auto count = [&](const char* mesh) {
            // Looked up with find, so a skin no runner wears counts as 0 and adds no entry.
            const auto found = counted.drawn.find(
                dynamic_cast<const engine::Mesh*>(engine.Assets().Find(file + mesh)));
            return found == counted.drawn.end() ? 0 : found->second;
        };
        // Summed over all skins, so it does not matter which skin a runner picked. A runner
        // showing two at once would make 12 bodies.
        bodies += count("Body");
        heads += count("Head");
        arms += count("Arm");
    }
    // Eleven runners: the player, seven on the grid and three spawned behind it.
    EXPECT_EQ(bodies, 11) << "a body a runner";
    EXPECT_EQ(heads, 11);
    // Both arms of a figure share one mesh, which makes 11 * 2 = 22 instances.
    EXPECT_EQ(arms, 22);
}

}  // namespace
