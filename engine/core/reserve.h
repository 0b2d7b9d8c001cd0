#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// Room in `list` for `count` elements, made ahead of time (while a level loads) so that a later
// frame does not go to the heap. Grows by doubling at least, so that room made one element at a
// time as components or routines arrive stays cheap.
template <class T>
void ReserveRoomFor(std::vector<T>& list, std::size_t count) {
    if (list.capacity() < count) list.reserve(std::max(count, 2 * list.capacity()));
}

}  // namespace engine
