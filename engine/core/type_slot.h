#pragma once

#include <cstddef>

namespace engine::detail {

std::size_t NextTypeSlot();

// A small index for each C++ type that asks for one, handed out on first use. Tables kept per
// engine (modules, services) use it to find an entry without hashing or casting.
template <class T>
std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot();
    return slot;
}

}  // namespace engine::detail
