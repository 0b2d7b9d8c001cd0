/*
 * Checks the mapping between layer names and layer numbers, and the bit masks built from them. The
 * static LayerMask calls read the built-in names, while a LayerNames object carries a table of its
 * own that can be replaced without touching them. Layer n is bit n of the mask.
 */
#include "engine/math/layer_mask.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace engine {
namespace {

// Outside an engine the static look-ups read the built-in names.
TEST(LayerMaskTest, DefaultNamesMapBothWays) {
    const struct {
        const char* name;
        int layer;
    } cases[] = {
        {"Default", 0},  {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
        {"UI", 5},       {"water", -1},  // names are case-sensitive
        {"", -1},                        // unnamed layers do not match the empty name
        {"Missing", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
        // The way back is tried only for names that were found; a layer of -1 has no name to
        // return.
        if (c.layer >= 0) {
            EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
        }
    }
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
}

TEST(LayerMaskTest, GetMaskSetsOneBitPerKnownName) {
    // Default is bit 0 and Water bit 4, which gives 17; the unknown name adds no bit.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Water", "Missing"}), 0b10001);
    // Bits are combined with OR, so a repeated name changes nothing; adding them would give 64.
    EXPECT_EQ(LayerMask::GetMask({"UI", "UI"}), 1 << 5);
    EXPECT_EQ(LayerMask::GetMask({}), 0);
}

TEST(LayerMaskTest, SetReplacesTheWholeTable) {
    // Entries not filled in stay empty strings, which is why Water is no longer found after Set.
    LayerNames::Table table;
    table[0] = "Default";
    table[8] = "Track";
    table[31] = "Boost";
    LayerNames names;
    names.Set(table);

    EXPECT_EQ(names.NameToLayer("Track"), 8);
    EXPECT_EQ(names.NameToLayer("Water"), -1);
    EXPECT_EQ(names.LayerToName(31), "Boost");
    // Layer 31 is the sign bit.
    EXPECT_EQ(static_cast<unsigned>(names.GetMask({"Boost", "Track"})), 0x80000100u);
    EXPECT_EQ(LayerNames().NameToLayer("Water"), 4) << "a new table starts from the built-in names";
    EXPECT_EQ(LayerMask::NameToLayer("Track"), -1) << "the built-in names are left alone";
}

TEST(LayerMaskTest, ConvertsToAndFromInt) {
    LayerMask mask = LayerMask::GetMask({"Water"});
    EXPECT_EQ(mask.value, 16);
    mask = mask | LayerMask::GetMask({"UI"});
    // The mask converts to int implicitly: 16 | 32 = 48.
    const int bits = mask;
    EXPECT_EQ(bits, 48);
    EXPECT_TRUE((mask & (1 << 4)) != 0);
    EXPECT_EQ(LayerMask{}.value, 0);
}

}  // namespace
}  // namespace engine
