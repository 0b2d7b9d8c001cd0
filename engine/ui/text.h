#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/rect.h"
#include "engine/render/font.h"
#include "engine/render/render_frame.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"

namespace engine {

// A text label: its text in a font at a size (in its canvas's units), aligned in its rectangle,
// lines broken at "\n" (and, left-aligned, before words that would cross the right edge). The
// glyphs are laid out again only when the text, the size, the alignment or the rectangle
// change, so a label that shows the same text frame after frame costs a copy of its quads.
class Text : public Graphic {
public:
    std::string text;                              // authored
    int fontSize = 24;                             // authored
    TextAnchor alignment = TextAnchor::UpperLeft;  // authored
    Ref<Font> font;                                // authored; the engine's default when empty

    const std::string& GetText() const { return text; }
    // Changes nothing when the text is the same.
    void SetText(std::string_view value);
    int FontSize() const { return fontSize; }
    void SetFontSize(int size) { fontSize = size; }

    void Draw(UiPainter& painter, const RectTransform& rect) override;
    // Builds the atlas of its font at its size on the canvas, even while it shows no text.
    void Prepare(const UiPainter& painter) override;

    // How many times the glyphs have been laid out.
    int LayoutCount() const { return layoutCount_; }

private:
    Font* Face();
    int PixelsOn(const UiPainter& painter) const;
    void Lay(const FontAtlas& atlas, const Rect& area, float stretch);
    void LayUnstretched(const FontAtlas& atlas, const Rect& area);

    std::vector<Quad2D> quads_;
    std::string laidText_;
    Rect laidArea_;
    int laidPixels_ = 0;
    TextAnchor laidAlignment_ = TextAnchor::UpperLeft;
    const FontAtlas* laidAtlas_ = nullptr;
    const Font* laidFont_ = nullptr;
    Color laidColor_;
    int layoutCount_ = 0;
};

}  // namespace engine
