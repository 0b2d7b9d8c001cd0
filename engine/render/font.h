#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/texture2d.h"

namespace engine {

class EngineCore;
struct Quad2D;

// A glyph as the atlas holds it: its region of the atlas texture, where it sits from the pen
// (pixels, y up, the pen on the baseline) and how far it moves the pen on.
struct Glyph {
    Rect uv;
    float left = 0, bottom = 0, right = 0, top = 0;
    float advance = 0;
};

// A font's glyphs rasterised at one pixel size into a texture: white, with each pixel's
// coverage in its alpha, so text is drawn as quads of it tinted by the text's colour. It holds
// printable ASCII and Latin-1; any other character is drawn as '?'.
class FontAtlas {
public:
    int PixelSize() const { return pixelSize_; }
    const Texture2D& Texture() const { return *texture_; }
    // Above the baseline, below it (negative) and between lines, in pixels.
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }
    float LineHeight() const { return ascent_ - descent_ + lineGap_; }
    const Glyph& Find(char32_t codepoint) const;

    // Lays text out from the top-left corner of `rect`, line after line, breaking lines at
    // "\n" and at the spaces before a word that would cross the rectangle's right edge, and
    // appends a quad per visible glyph. Ill-formed UTF-8 shows as '?'.
    void Layout(std::string_view text, const Rect& rect, Color color,
                std::vector<Quad2D>& quads) const;
    // The width of one line of text, in pixels.
    float Measure(std::string_view text) const;

private:
    friend class Font;

    int pixelSize_ = 0;
    std::unique_ptr<Texture2D> texture_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::vector<Glyph> glyphs_;  // kFirst .. kLast; unknown characters map to '?'
};

// A TrueType font (.ttf under assets/, "asset:fonts/Title.ttf"). Text is drawn from atlases of
// it built on first use, one per pixel size. The glyphs are rasterised once a process for the
// same font bytes and size: every engine's atlas is a texture of its own made from them.
class Font : public Asset {
public:
    // Takes a TrueType file's bytes; false, with `error` filled, when they are not one this
    // engine can read safely (the font rasteriser trusts the tables it reads, so every table the
    // renderer reaches is checked to lie within the file first).
    bool LoadFont(std::vector<std::uint8_t> bytes, std::string* error = nullptr);
    bool IsLoaded() const { return bytes_ != nullptr; }

    // The atlas at `pixelSize` (clamped to 4 .. 256 pixels from the top of the tallest glyph
    // to the bottom of the deepest); null for a font that has not loaded.
    const FontAtlas* Atlas(int pixelSize);

    // The engine's default font: DejaVu Sans as Debian's fonts-dejavu-core installs it. Null,
    // with one error in the log, when it cannot be read.
    static Font* Default(EngineCore& engine);
    static constexpr const char* kDefaultFontFile =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;  // shared with the process's atlases
    std::size_t hash_ = 0;                                    // of the bytes
    std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

}  // namespace engine
