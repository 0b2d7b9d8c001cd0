#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/color.h"

namespace engine {

// The named colour properties of a material, in the order they were authored or first set.
// Content writes them as an object: {"_BaseColor": [1, 1, 1, 1], "_FlickerColor": "#ff0000ff"}.
struct MaterialColors {
    std::vector<std::pair<std::string, Color>> entries;
};

// How a surface looks, shared by every renderer that links to it: for now its named colour
// properties, which the renderer reads when it draws and behaviours change at run time (a colour
// set, a flicker). Changing a shared material changes every surface that uses it; a surface of
// its own takes a clone (AssetDatabase::Clone).
class Material : public Asset {
public:
    // The colour a surface is drawn in.
    static constexpr std::string_view kBaseColor = "_BaseColor";

    MaterialColors colors;  // authored

    bool HasColor(std::string_view property) const;
    // A property the material does not have reads as clear (0, 0, 0, 0).
    Color GetColor(std::string_view property) const;
    // Sets the property, adding it when the material does not have it yet.
    void SetColor(std::string_view property, Color color);
};

}  // namespace engine
