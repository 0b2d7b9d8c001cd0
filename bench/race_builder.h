#pragma once

// Builds race scenes in code for the benchmarks: a closed track loop with its generated mesh and
// the shared path sets, and runners spread along it.

#include <cmath>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/math/layer_mask.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/path_creator.h"
#include "framework/character/ground_detector.h"
#include "game/runner/character_controller.h"
#include "game/tools/path_mesh_maker.h"
#include "game/track/path_follower.h"
#include "game/track/path_sets.h"
#include "runner_builder.h"

namespace bench {

constexpr int kCharacterLayer = 8;
constexpr int kGroundLayer = 9;

struct Race {
    engine::Engine& engine;
    engine::Scene& scene;
    PathCreatorRuntimeSet& pathCreators;
    VertexPathRuntimeSet& vertexPaths;
    PathFollowerRuntimeSet& runners;

    explicit Race(engine::Engine& e)
        : engine(e),
          scene(e.Scenes().CreateScene("race")),
          pathCreators(e.Assets().Create<PathCreatorRuntimeSet>("PathCreators")),
          vertexPaths(e.Assets().Create<VertexPathRuntimeSet>("VertexPaths")),
          runners(e.Assets().Create<PathFollowerRuntimeSet>("Runners")) {
        std::array<std::string, 32> layers{};
        layers[0] = "Default";
        layers[kCharacterLayer] = "Character";
        layers[kGroundLayer] = "Ground";
        e.Layers().Set(layers);
        engine::PhysicsWorld::Install(e);
    }

    // A closed loop of the given radius through `anchors` anchors, wobbling up and down a little.
    engine::PathCreator& Loop(const char* name, float radius, int anchors, bool withMesh,
                              float width = 20) {
        std::vector<engine::Vector3> points;
        for (int i = 0; i < anchors; ++i) {
            const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(anchors);
            points.push_back(
                {radius * std::sin(a), withMesh ? 0.0f : std::sin(3 * a), radius * std::cos(a)});
        }
        engine::SceneObject& object = scene.CreateObject(name);
        object.SetActive(false);
        object.SetLayer(kGroundLayer);
        auto& path = object.AddComponent<engine::PathCreator>();
        path.SetBezierPath(engine::BezierPath::ThroughAnchors(points, true));
        auto& maker = object.AddComponent<PathMeshMaker>();
        maker.width = width;
        maker.levelOfDetail = 1;
        if (withMesh) {
            object.AddComponent<engine::MeshFilter>();
            object.AddComponent<engine::MeshCollider>();
            maker.Make();
        }
        auto& registerer = object.AddComponent<PathCreatorRuntimeSetRegisterer>();
        registerer.pathCreatorRuntimeSet = pathCreators;
        registerer.vertexPathRuntimeSet = vertexPaths;
        object.SetActive(true);
        return path;
    }

    // Runners made from now on wear this skin template, with the parts a dressed runner has
    // (testing_support::RunnerSetup::skin); none makes bare runners.
    engine::SceneObject* skin = nullptr;

    // A runner as the game's content authors one, registered among the runners.
    CharacterController& Runner(engine::Vector3 position, engine::Quaternion rotation) {
        testing_support::RunnerSetup setup{kCharacterLayer, kGroundLayer, &pathCreators,
                                           &vertexPaths, &runners};
        setup.skin = skin;
        return testing_support::AddRunner(scene, setup, position, rotation);
    }

    // Runners spread evenly along the path, facing along it, in `lanes` side by side.
    std::vector<CharacterController*> SpreadRunners(const engine::VertexPath& path, int count,
                                                    int lanes = 4) {
        std::vector<CharacterController*> placed;
        for (int i = 0; i < count; ++i) {
            const float t =
                static_cast<float>(i / lanes) / static_cast<float>((count + lanes - 1) / lanes);
            const engine::Quaternion rotation = path.GetRotation(t);
            const float lane = (static_cast<float>(i % lanes) - (lanes - 1) * 0.5f) * 3.0f;
            const engine::Vector3 position = path.GetPointAtTime(t) +
                                             rotation * engine::Vector3{lane, 0, 0} +
                                             engine::Vector3{0, 1.05f, 0};
            placed.push_back(&Runner(position, rotation));
        }
        return placed;
    }
};

}  // namespace bench
