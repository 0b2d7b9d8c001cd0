/*
 * Keeps a runner located on the nearest track path. A search picks the path, the parameter T and
 * the half width; OnUpdate then tests whether the runner is within that width and reads the
 * heading, and Advance moves T by the body's velocity. Advance relies on the flag and direction
 * left by the last OnUpdate, and falls back to the search when the flag is false. Half widths come
 * from a table shared by the followers of one engine.
 */
#include "game/track/path_follower.h"

#include <limits>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/spline/path_creator.h"
#include "game/tools/path_mesh_maker.h"

using engine::EndOfPathInstruction;
using engine::Vector3;

namespace {
struct PathCreatorWidthTable {
    PathFollower::WidthTable widths;
};
}  // namespace

// HalfWidthOf calls this for every lookup, so Emplace has to hand back the table already made, not
// a fresh one.
PathFollower::WidthTable& PathFollower::PathCreatorWidths(engine::EngineCore& engine) {
    return engine.Services().Emplace<PathCreatorWidthTable>().widths;
}

void PathFollower::OnStart() {
    // Every track's width is noted now: the table grows before the race, not when the first
    // runner takes a shortcut.
    if (const PathCreatorRuntimeSet* tracks = pathCreators.Get()) {
        for (const auto& track : tracks->Items)
            if (const engine::PathCreator* creator = track.Get()) HalfWidthOf(*creator);
    }
    FindClosestPath();
}

void PathFollower::FindClosestPath() {
    const VertexPathRuntimeSet& vertexPaths = *paths;
    // With no registered paths the follower keeps the path, T and width it had.
    if (vertexPaths.Items.empty()) return;
    const PathCreatorRuntimeSet& splinePaths = *pathCreators;

    const Vector3 position = GetTransform().Position();
    float bestDistance = std::numeric_limits<float>::max();
    engine::PathCreator* best = nullptr;
    // The two sets are parallel: entry i of each is the same track path.
    for (std::size_t i = 0; i < vertexPaths.Items.size(); ++i) {
        engine::VertexPath* path = vertexPaths.Items[i].Get();
        if (!path) continue;
        // A path set shorter than the other is a missing entry like any other.
        if (i >= splinePaths.Items.size())
            throw engine::NullReferenceError("the path creator of vertex path " +
                                             std::to_string(i) + " is missing");
        const float t = path->GetClosestTimeOnPath(position);
        const float distance =
            Vector3::Distance(position, path->GetPointAtTime(t, EndOfPathInstruction::Loop));
        // Strictly less, so the earlier entry wins a tie. T and the path are replaced together,
        // since T has meaning only on the path it was measured on.
        if (distance < bestDistance) {
            t_ = t;
            currentPath_ = path;
            best = splinePaths.Items[i].Get();
            bestDistance = distance;
        }
    }
    if (!best) return;
    currentPathWidth = HalfWidthOf(*best);
}

// Once a path's id is in the table its width is not read again, so a later change to the track's
// width does not reach the followers.
float PathFollower::HalfWidthOf(const engine::PathCreator& path) {
    auto& widths = PathCreatorWidths(GetEngine());
    if (auto cached = widths.find(path.Id()); cached != widths.end()) return cached->second;
    engine::Ref<PathMeshMaker> track = path.GetComponent<PathMeshMaker>();
    const float half = track->Width() * 0.5f;  // every track path carries its mesh maker
    widths.emplace(path.Id(), half);
    return half;
}

void PathFollower::OnUpdate() {
    // Cleared first, so that a follower without a path reports being off the track.
    followPath_ = false;
    const engine::VertexPath* path = CurrentPath();
    if (!path) return;
    const Vector3 onPath = path->GetPointAtTime(t_, EndOfPathInstruction::Loop);
    // Measured to the point at T, not to the nearest point, and in all three dimensions: with a
    // half width of 5, a runner 6 units above the path is off the surface, just as one 6 units to
    // the side is.
    followPath_ = Vector3::Distance(GetTransform().Position(), onPath) < currentPathWidth;
    direction_ = path->GetDirection(t_ + anticipation, EndOfPathInstruction::Loop);
}

void PathFollower::Advance(Vector3 velocity) {
    if (!followPath_) {
        FindClosestPath();
        return;
    }
    // Only the part of the velocity along the path counts, so running sideways leaves T alone. The
    // magnitude has no sign, hence the separate one for running backwards. At speed 10 on a path
    // of length 200, a step of 0.02 s adds 10 / 200 * 0.02 = 0.001.
    const float along = Vector3::Project(velocity, direction_).Magnitude();
    const float sign = Vector3::Dot(direction_, velocity) >= 0 ? 1.0f : -1.0f;
    t_ += along / CurrentPath()->Length() * sign * engine::Time::FixedDeltaTime();
}

// Turns look-ahead seconds into a share of the path: 0.5 s at speed 10 is 5 units, or 0.025 on a
// path of length 200.
void PathFollower::Anticipate(float speed) {
    if (const engine::VertexPath* path = CurrentPath())
        anticipation = anticipationLevel * speed / path->Length();
}

Vector3 PathFollower::ProjectOnPath(float projectionDistance) const {
    if (!followPath_) return Vector3::Zero();
    const engine::VertexPath& path = *currentPath_;
    const float length = path.Length();
    const float ahead = t_ + projectionDistance / length;
    const Vector3 offset =
        GetTransform().Position() - path.GetPointAtTime(t_, EndOfPathInstruction::Loop);
    // Past the end the path goes on in a straight line; before the start it holds at the start.
    Vector3 projected;
    // From T 0.98 on a path of length 200, a projection of 10 units gives 1.03: the end point plus
    // 0.03 * 200 = 6 units along the final direction.
    if (ahead > 1) {
        projected = path.GetPointAtTime(1, EndOfPathInstruction::Stop) +
                    ((ahead - 1) * length) * path.GetDirection(1, EndOfPathInstruction::Stop);
    } else {
        projected = path.GetPointAtTime(ahead, EndOfPathInstruction::Stop);
    }
    return offset + projected;
}

ENGINE_REGISTER_TYPE(PathFollower, "PathFollower") {
    type.Field("pathCreators", &PathFollower::pathCreators)
        .Field("paths", &PathFollower::paths)
        .Field("anticipationLevel", &PathFollower::anticipationLevel)
        .Method("FindClosestPath", &PathFollower::FindClosestPath);
}
