#pragma once

#include <cmath>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/physics/mesh_collider.h"
#include "engine/spline/path_creator.h"
#include "game/tools/path_mesh_maker.h"
#include "game/track/path_follower.h"
#include "game/track/path_sets.h"
#include "support/physics_fixture.h"

namespace testing_support {

// A scene with the shared path and runner sets, and helpers that lay down track paths and
// place path followers.
class TrackTest : public PhysicsTest {
protected:
    PathCreatorRuntimeSet& pathCreators =
        engine.Assets().Create<PathCreatorRuntimeSet>("PathCreators");
    VertexPathRuntimeSet& vertexPaths = engine.Assets().Create<VertexPathRuntimeSet>("VertexPaths");
    PathFollowerRuntimeSet& runners = engine.Assets().Create<PathFollowerRuntimeSet>("Runners");

    // A track path through the anchors, registered in the path sets, its mesh made when asked.
    engine::PathCreator& AddPath(const char* name, const std::vector<engine::Vector3>& anchors,
                                 bool closed = false, float width = 10, bool withMesh = false) {
        // Built inactive and then activated, as a loader does: links are in place before any
        // component is created or enabled.
        engine::SceneObject& object = Create(name);
        object.SetActive(false);
        auto& path = object.AddComponent<engine::PathCreator>();
        path.SetBezierPath(engine::BezierPath::ThroughAnchors(anchors, closed));
        object.AddComponent<PathMeshMaker>().width = width;
        if (withMesh) {
            object.AddComponent<engine::MeshFilter>();
            object.AddComponent<engine::MeshCollider>();
            object.GetComponent<PathMeshMaker>()->Make();
        }
        auto& registerer = object.AddComponent<PathCreatorRuntimeSetRegisterer>();
        registerer.pathCreatorRuntimeSet = pathCreators;
        registerer.vertexPathRuntimeSet = vertexPaths;
        object.SetActive(true);
        return path;
    }

    engine::PathCreator& StraightPath(const char* name, float x = 0, float length = 100,
                                      float width = 10) {
        return AddPath(name, {{x, 0, 0}, {x, 0, length}}, false, width);
    }

    engine::PathCreator& CirclePath(const char* name, float radius = 50, int anchors = 16) {
        std::vector<engine::Vector3> points;
        for (int i = 0; i < anchors; ++i) {
            const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(anchors);
            points.push_back({radius * std::sin(a), 0, radius * std::cos(a)});
        }
        return AddPath(name, points, true);
    }

    PathFollower& AddFollower(const char* name, engine::Vector3 position) {
        engine::SceneObject& object = Create(name);
        object.SetActive(false);
        object.GetTransform().SetPosition(position);
        auto& follower = object.AddComponent<PathFollower>();
        follower.pathCreators = pathCreators;
        follower.paths = vertexPaths;
        object.AddComponent<PathFollowerRuntimeSetRegisterer>().pathFollowerRuntimeSet = runners;
        object.SetActive(true);
        return follower;
    }
};

}  // namespace testing_support
