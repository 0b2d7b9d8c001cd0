#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The names of the 32 layers. Each engine keeps its own table (the project's layers); a new
// table holds the built-in names.
class LayerNames {
public:
    static constexpr int kLayerCount = 32;
    using Table = std::array<std::string, kLayerCount>;

    LayerNames();
    explicit LayerNames(const Table& names) : names_(names) {}

    // The layer with this exact (case-sensitive) name, or -1. Unnamed layers never match.
    int NameToLayer(std::string_view name) const;
    // The layer's name; empty for an unnamed or out-of-range layer. The view stays valid until
    // the table is next replaced.
    std::string_view LayerToName(int layer) const;
    // The mask of the named layers; unknown names are skipped.
    int GetMask(std::initializer_list<std::string_view> names) const;

    const Table& All() const { return names_; }
    void Set(const Table& names) { names_ = names; }

    // The names every table starts with.
    static const LayerNames& BuiltIn();

private:
    Table names_;
};

// A set of the 32 layers as bits (bit n is layer n). Converts freely to and from int so
// masks combine with the usual bit operators.
struct LayerMask {
    static constexpr int kLayerCount = LayerNames::kLayerCount;

    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // Look-ups in the layer names of the running engine (the built-in names outside any).
    static int NameToLayer(std::string_view name) { return Names().NameToLayer(name); }
    static std::string_view LayerToName(int layer) { return Names().LayerToName(layer); }
    static int GetMask(std::initializer_list<std::string_view> names) {
        return Names().GetMask(names);
    }

    // Where the look-ups above find their table; the engine core sets it once.
    using NameSource = const LayerNames& (*)();
    static void SetNameSource(NameSource source);

private:
    static const LayerNames& Names();
};

}  // namespace engine
