#pragma once

#include <cstdint>

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace engine::detail {

// A hash of the local-pose versions and parents from a transform up to (not including) `stop`:
// it changes whenever the world pose relative to `stop` may have changed.
std::uint64_t PoseStamp(const Transform& transform, const SceneObject* stop);

}  // namespace engine::detail
