/*
 * Overwrites every pixel of a texture from a terrain's height samples, one pixel per sample.
 */
#include "engine/terrain/heightmap_texture.h"

#include "engine/render/texture2d.h"
#include "engine/terrain/terrain_data.h"

namespace engine {

void CopyHeightmapTo(const TerrainData& data, Texture2D& texture) {
    const int r = data.HeightmapResolution();
    // Resizes only on a mismatch, so repeated copies into a fitting texture skip it.
    if (texture.Width() != r || texture.Height() != r) texture.Reinitialize(r, r);
    for (int row = 0; row < r; ++row) {
        for (int column = 0; column < r; ++column)
            texture.SetPixel(column, row, Color{data.GetHeight(column, row), 0, 0, 1});
    }
}

}  // namespace engine
