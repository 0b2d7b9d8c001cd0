#include "engine/math/layer_mask.h"

#include <cstddef>

namespace engine {

namespace {

using NameTable = std::array<std::string, LayerMask::kLayerCount>;

// One table for the whole program, built on first use so static initialisers in other files
// can already look names up.
NameTable& LayerNames() {
    static NameTable names = [] {
        NameTable defaults;
        defaults[0] = "Default";
        defaults[1] = "TransparentFX";
        defaults[2] = "Ignore Raycast";
        defaults[4] = "Water";
        defaults[5] = "UI";
        return defaults;
    }();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const NameTable& names = LayerNames();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (names[static_cast<std::size_t>(layer)] == name) return layer;
    }
    return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return LayerNames()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    // Built unsigned so layer 31 sets the sign bit without a signed overflow.
    return static_cast<int>(mask);
}

void LayerMask::SetLayerNames(const NameTable& names) {
    LayerNames() = names;
}

}  // namespace engine
