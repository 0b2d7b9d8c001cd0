#pragma once

namespace engine {

class TerrainData;
class Texture2D;

// The terrain's height map as a texture a material can read: resolution x resolution pixels,
// pixel (column, row) holding the normalised height of that sample in its red channel (green and
// blue 0, alpha 1). The texture is resized to fit.
void CopyHeightmapTo(const TerrainData& data, Texture2D& texture);

}  // namespace engine
