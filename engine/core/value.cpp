/*
 * Names the kind of value a Value holds, and uses that name in the error thrown when another kind
 * was expected.
 */
#include "engine/core/value.h"

#include <stdexcept>

namespace engine {

std::string_view ValueTypeName(const Value& value) {
    // Entries must keep the order of Value's alternatives: index 3 reads as "float".
    static constexpr std::string_view kNames[] = {"none",   "bool",    "int",     "float",
                                                  "string", "Vector2", "Vector3", "Quaternion",
                                                  "Color",  "object"};
    return kNames[value.index()];
}

namespace detail {
void ThrowValueMismatch(const Value& value, std::string_view expected) {
    throw std::invalid_argument("expected " + std::string(expected) + ", got " +
                                std::string(ValueTypeName(value)));
}
}  // namespace detail

}  // namespace engine
