#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of the 32 layers as bits (bit n is layer n). Converts freely to and from int so
// masks combine with the usual bit operators.
struct LayerMask {
    static constexpr int kLayerCount = 32;

    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // The layer with this exact (case-sensitive) name, or -1. Unnamed layers never match.
    static int NameToLayer(std::string_view name);
    // The layer's name; empty for an unnamed or out-of-range layer. The view stays valid until
    // the next SetLayerNames.
    static std::string_view LayerToName(int layer);
    // The mask of the named layers; unknown names are skipped.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Replaces the whole name table; the project settings call this at start-up.
    static void SetLayerNames(const std::array<std::string, kLayerCount>& names);
};

}  // namespace engine
