#include "engine/math/layer_mask.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace engine {
namespace {

// The name table is global: each test puts back whatever it found.
class LayerMaskTest : public testing::Test {
protected:
    void SetUp() override {
        for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
            saved_[layer] = std::string(LayerMask::LayerToName(layer));
        }
    }
    void TearDown() override { LayerMask::SetLayerNames(saved_); }

private:
    std::array<std::string, LayerMask::kLayerCount> saved_;
};

TEST_F(LayerMaskTest, DefaultNamesMapBothWays) {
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
        if (c.layer >= 0) {
            EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
        }
    }
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
}

TEST_F(LayerMaskTest, GetMaskSetsOneBitPerKnownName) {
    EXPECT_EQ(LayerMask::GetMask({"Default", "Water", "Missing"}), 0b10001);
    EXPECT_EQ(LayerMask::GetMask({"UI", "UI"}), 1 << 5);
    EXPECT_EQ(LayerMask::GetMask({}), 0);
}

TEST_F(LayerMaskTest, SetLayerNamesReplacesTheWholeTable) {
    std::array<std::string, LayerMask::kLayerCount> names;
    names[0] = "Default";
    names[8] = "Track";
    names[31] = "Boost";
    LayerMask::SetLayerNames(names);

    EXPECT_EQ(LayerMask::NameToLayer("Track"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), -1);
    EXPECT_EQ(LayerMask::LayerToName(31), "Boost");
    // Layer 31 is the sign bit.
    EXPECT_EQ(static_cast<unsigned>(LayerMask::GetMask({"Boost", "Track"})), 0x80000100u);
}

TEST_F(LayerMaskTest, ConvertsToAndFromInt) {
    LayerMask mask = LayerMask::GetMask({"Water"});
    EXPECT_EQ(mask.value, 16);
    mask = mask | LayerMask::GetMask({"UI"});
    const int bits = mask;
    EXPECT_EQ(bits, 48);
    EXPECT_TRUE((mask & (1 << 4)) != 0);
    EXPECT_EQ(LayerMask{}.value, 0);
}

}  // namespace
}  // namespace engine
