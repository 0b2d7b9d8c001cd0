/*
 * Chains each node's version and address into one 64-bit hash, walking up the parents until the
 * root or `stop`'s transform.
 */
#include "engine/physics/internal/pose_stamp.h"

#include <bit>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine::detail {
namespace {

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t PoseStamp(const Transform& transform, const SceneObject* stop) {
    std::uint64_t stamp = 0x9E3779B97F4A7C15ull;
    for (const Transform* node = &transform; node && &node->Owner() != stop;
         node = node->Parent()) {
        // Mixing after each xor makes the order of nodes count; plain xors would let equal values
        // cancel.
        stamp = Mix(stamp ^ node->Version());
        stamp = Mix(stamp ^ static_cast<std::uint64_t>(std::bit_cast<std::uintptr_t>(node)));
    }
    return stamp;
}

}  // namespace engine::detail
