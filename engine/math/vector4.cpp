/*
 * Prints a Vector4 as its four components in parentheses, separated by commas.
 */
#include "engine/math/vector4.h"

#include <ostream>

namespace engine {

std::ostream& operator<<(std::ostream& os, Vector4 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

}  // namespace engine
