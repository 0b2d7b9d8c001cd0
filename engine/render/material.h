#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/render/texture2d.h"

namespace engine {

// The named colour properties of a material, in the order they were authored or first set.
// Content writes them as an object: {"_BaseColor": [1, 1, 1, 1], "_FlickerColor": "#ff0000ff"}.
struct MaterialColors {
    std::vector<std::pair<std::string, Color>> entries;
};

// The named texture properties of a material, likewise: {"_BaseMap": "asset:textures/skin.png"}.
struct MaterialTextures {
    std::vector<std::pair<std::string, Ref<Texture2D>>> entries;
};

// How a surface looks, shared by every renderer that links to it: its named colour and texture
// properties, which the renderer reads when it draws and behaviours change at run time (a colour
// set, a flicker). The renderer draws a surface in "_BaseColor" (white when the material has
// none) times its "_BaseMap" texture, lit by the scene's light. Changing a shared material changes
// every surface that uses it; a surface of its own takes a clone (AssetDatabase::Clone).
class Material : public Asset {
public:
    // The colour a surface is drawn in.
    static constexpr std::string_view kBaseColor = "_BaseColor";
    // The texture a surface is drawn with, tinted by its base colour.
    static constexpr std::string_view kBaseMap = "_BaseMap";

    MaterialColors colors;      // authored
    MaterialTextures textures;  // authored

    bool HasColor(std::string_view property) const;
    // A property the material does not have reads as clear (0, 0, 0, 0).
    Color GetColor(std::string_view property) const;
    // Sets the property, adding it when the material does not have it yet.
    void SetColor(std::string_view property, Color color);

    bool HasTexture(std::string_view property) const;
    // Null when the material has no such property, or its texture is gone.
    Texture2D* GetTexture(std::string_view property) const;
    // Sets the property (null clears its texture), adding it when the material lacks it.
    void SetTexture(std::string_view property, Texture2D* texture);
};

}  // namespace engine
