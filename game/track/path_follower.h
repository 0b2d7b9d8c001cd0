#pragma once

#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "engine/spline/vertex_path.h"
#include "game/track/path_sets.h"

namespace engine {
class PathCreator;
}

// A runner's place on the track: which track path it is on (CurrentPath), how far along it is
// (T, 0 at the path's start and 1 at its end), which way the path heads a little ahead of it
// (Direction) and whether it is on the track surface (FollowPath). It never moves the runner:
// T is integrated from the runner's real motion, and the follower re-locates itself on the
// nearest path whenever the runner leaves the surface.
class PathFollower : public engine::Component {
public:
    // Authored.
    engine::Ref<PathCreatorRuntimeSet> pathCreators;
    engine::Ref<VertexPathRuntimeSet> paths;
    float anticipationLevel = 0.5f;  // look-ahead time, seconds

    // Run-time: half the track width of the current path, and the look-ahead as a parameter.
    float currentPathWidth = 0;
    float anticipation = 0;

    bool FollowPath() const { return followPath_; }
    // The path the runner is on; none until a search has found one.
    engine::VertexPath* CurrentPath() const { return currentPath_.Get(); }
    // Not wrapped: while the runner stays on the path it keeps growing past 1 (or falling below
    // 0), and only a search brings it back into [0, 1].
    float T() const { return t_; }
    engine::Vector3 Direction() const { return direction_; }

    // Integrates one physics step of the body's velocity into T; off the track surface it
    // searches for the nearest path instead.
    void Advance(engine::Vector3 velocity);
    // Sets the look-ahead from the runner's target speed.
    void Anticipate(float speed);
    // The runner's position carried that many world units further along the path, keeping its
    // sideways and vertical offset from it; zero off the track surface.
    engine::Vector3 ProjectOnPath(float projectionDistance) const;
    // Takes the nearest registered path; the first registered wins a tie.
    void FindClosestPath();

    void OnStart() override;
    void OnUpdate() override;

    // Half the track width of every spline path a follower has selected, shared by all the
    // followers of an engine for its life, so that a width is looked up on its object only
    // once. Each engine keeps its own: engines racing side by side on other threads never
    // share it.
    using WidthTable = std::unordered_map<engine::ObjectId, float, engine::ObjectIdHash>;
    static WidthTable& PathCreatorWidths(engine::EngineCore& engine);

private:
    float HalfWidthOf(const engine::PathCreator& path);

    bool followPath_ = false;
    engine::Ref<engine::VertexPath> currentPath_;
    float t_ = 0;
    engine::Vector3 direction_;
};
