#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {

class ContentReader;
class ContentWriter;
template <class T, class Enable>
struct Codec;

// Every layer: the default mask of the queries.
inline constexpr int kAllLayers = ~0;

// How a force given to a rigid body changes its motion. Force and Acceleration act over the
// next physics step; Impulse and VelocityChange are one change at the next step. Acceleration
// and VelocityChange ignore the body's mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes along or about which a body does not move, as flags. The axes are the world's.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) &
                                             static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) {
    return a = a | b;
}
// True when any of the flags is set.
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<int>(set) & static_cast<int>(flags)) != 0;
}

// Content names constraints by member name ("FreezeRotation") or as a list of names
// (["FreezeRotationX", "FreezeRotationZ"]) for combinations without a name of their own.
template <>
struct Codec<RigidbodyConstraints, void> {
    static void Read(RigidbodyConstraints& value, const nlohmann::ordered_json& in,
                     ContentReader& reader);
    static void Write(RigidbodyConstraints value, nlohmann::ordered_json& out, ContentWriter&);
};

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { Ignore, Collide };

}  // namespace engine
