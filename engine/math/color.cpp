/*
 * Prints the four channels as stored, without clamping or 8-bit conversion.
 */
#include "engine/math/color.h"

#include <ostream>

namespace engine {

std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
