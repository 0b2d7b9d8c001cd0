#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/color.h"

namespace engine {

// An image of 8-bit RGBA pixels that surfaces are drawn with (a material's "_BaseMap", a font's
// glyphs) and tools write (a height map). Rows run from the bottom of the image up, so pixel
// (0, 0) is the bottom-left corner, where texture coordinate (0, 0) samples. PNG files under
// assets/ load as textures ("asset:textures/logo.png").
class Texture2D : public Asset {
public:
    enum class FilterMode : std::uint8_t { Point, Bilinear };

    Texture2D() = default;
    // Opaque black, or the given colour.
    Texture2D(int width, int height, Color fill = Color::Black());

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Four bytes a pixel (r, g, b, a), row after row from the bottom.
    std::span<const std::uint8_t> Pixels() const { return pixels_; }

    Color GetPixel(int x, int y) const;
    // Out of range: nothing changes.
    void SetPixel(int x, int y, Color color);
    // Every pixel, row after row from the bottom; false (and nothing changes) unless there is
    // exactly one a pixel.
    bool SetPixels(std::span<const Color> colors);
    // The same from bytes, four a pixel (r, g, b, a): an image made in memory, as a font's
    // glyphs are, without a colour of four floats for each pixel on the way.
    bool SetPixels32(std::span<const std::uint8_t> rgba);
    // Changes the size, clearing the pixels to transparent black. Refused (false) for a size
    // below 1 or above kMaxSize.
    bool Reinitialize(int width, int height);

    // Replaces the image by a decoded PNG (or any format stb_image reads); false with `error`
    // filled when the bytes are not an image or are larger than kMaxSize a side.
    bool LoadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // The image as a PNG file's bytes.
    std::vector<std::uint8_t> EncodeToPNG() const;

    FilterMode filterMode = FilterMode::Bilinear;

    // Bumped by every change of the pixels; the renderer uploads again when it moves.
    std::uint32_t Version() const { return version_; }

    // The largest side a texture may have.
    static constexpr int kMaxSize = 8192;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint32_t version_ = 0;
};

}  // namespace engine
