/*
 * Translates between layer names and layer numbers or bit masks. The static look-ups of LayerMask
 * reach a table through Names(), which asks the installed source on each call and otherwise uses
 * the built-in table.
 */
#include "engine/math/layer_mask.h"

#include <cstddef>

namespace engine {

namespace {

// Shared by the whole process; null means the built-in names apply.
LayerMask::NameSource gNameSource = nullptr;

LayerNames::Table BuiltInNames() {
    LayerNames::Table names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

}  // namespace

// BuiltIn() creates its table through the other constructor, so this copy does not recurse.
LayerNames::LayerNames() : names_(BuiltIn().names_) {}

const LayerNames& LayerNames::BuiltIn() {
    static const LayerNames builtIn(BuiltInNames());
    return builtIn;
}

int LayerNames::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them,
    // layer 3 in the built-in table.
    if (name.empty()) return -1;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (names_[static_cast<std::size_t>(layer)] == name) return layer;
    }
    return -1;
}

std::string_view LayerNames::LayerToName(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return {};
    return names_[static_cast<std::size_t>(layer)];
}

int LayerNames::GetMask(std::initializer_list<std::string_view> names) const {
    unsigned mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // Water (4) and UI (5) together give 16 | 32 = 48.
        if (layer >= 0) mask |= 1u << layer;
    }
    // Built unsigned so layer 31 sets the sign bit without a signed overflow.
    return static_cast<int>(mask);
}

void LayerMask::SetNameSource(NameSource source) {
    gNameSource = source;
}

const LayerNames& LayerMask::Names() {
    return gNameSource ? gNameSource() : LayerNames::BuiltIn();
}

}  // namespace engine
