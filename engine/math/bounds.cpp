/*
 * Prints a box as text, showing its centre and half size.
 */
#include "engine/math/bounds.h"

#include <ostream>

namespace engine {

std::ostream& operator<<(std::ostream& os, const Bounds& b) {
    return os << "Bounds(center " << b.center << ", extents " << b.extents << ")";
}

}  // namespace engine
