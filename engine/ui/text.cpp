#include "engine/ui/text.h"

#include <cmath>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_painter.h"

namespace engine {

namespace {
bool Same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool Same(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
}  // namespace

void Text::SetText(std::string_view value) {
    if (value == text) return;
    text.assign(value);
    SetVerticesDirty();
}

Font* Text::Face() {
    Font* face = font.Get();
    return face ? face : Font::Default(GetEngine());
}

int Text::PixelsOn(const UiPainter& painter) const {
    // Rasterised at the pixel size of the canvas on the screen, so a scaled canvas keeps text
    // sharp.
    return static_cast<int>(std::lround(static_cast<float>(fontSize) * painter.CanvasScale()));
}

void Text::Prepare(const UiPainter& painter) {
    if (Font* face = Face()) face->Atlas(PixelsOn(painter));
}

void Text::Draw(UiPainter& layer, const RectTransform& rect) {
    if (text.empty()) return;
    const Rect area = rect.WorldRect();
    const int pixels = PixelsOn(layer);
    // What the scales between the canvas and the text make of the atlas's glyphs.
    const float stretch = rect.LossyScale().y / layer.CanvasScale();
    if (!(stretch > 0)) return;  // squashed flat: nothing shows
    Font* face = Face();
    // The atlas of the last layout serves as long as the font and the size stay.
    const FontAtlas* atlas = face == laidFont_ && pixels == laidPixels_ && laidAtlas_ ? laidAtlas_
                             : face ? face->Atlas(pixels)
                                    : nullptr;
    if (!atlas) return;
    laidFont_ = face;
    if (VerticesDirty() || atlas != laidAtlas_ || pixels != laidPixels_ ||
        alignment != laidAlignment_ || !Same(area, laidArea_) || text != laidText_) {
        Lay(*atlas, area, stretch);
        laidPixels_ = pixels;
        ClearVerticesDirty();
    }
    const Color drawn = DrawnColor();
    if (!Same(drawn, laidColor_)) {
        for (Quad2D& quad : quads_) quad.color = drawn;
        laidColor_ = drawn;
    }
    for (const Quad2D& quad : quads_)
        layer.DrawQuad(quad.rect, quad.color, &atlas->Texture(), quad.uv);
}

void Text::Lay(const FontAtlas& atlas, const Rect& area, float stretch) {
    ++layoutCount_;
    quads_.clear();
    laidText_.assign(text);
    laidArea_ = area;
    laidAlignment_ = alignment;
    laidAtlas_ = &atlas;
    laidColor_ = DrawnColor();
    // Laid out in the atlas's pixels in the rectangle as large as it is in them, then
    // stretched back out from its corner to its size on the screen.
    LayUnstretched(atlas, {area.x, area.y, area.width / stretch, area.height / stretch});
    if (stretch == 1) return;
    for (Quad2D& quad : quads_) {
        quad.rect = {area.x + (quad.rect.x - area.x) * stretch,
                     area.y + (quad.rect.y - area.y) * stretch, quad.rect.width * stretch,
                     quad.rect.height * stretch};
    }
}

void Text::LayUnstretched(const FontAtlas& atlas, const Rect& area) {
    const Vector2 align = AlignmentOf(alignment);
    int lines = 1;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    const float height = static_cast<float>(lines) * atlas.LineHeight();
    const float top = area.YMax() - (area.height - height) * (1.0f - align.y);
    if (align.x == 0) {
        // Left-aligned text wraps at the rectangle's right edge.
        atlas.Layout(text, {area.x, top - area.height, area.width, area.height}, laidColor_,
                     quads_);
        return;
    }
    std::string_view rest = text;
    float lineTop = top;
    for (;;) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        const float left = area.x + (area.width - atlas.Measure(line)) * align.x;
        atlas.Layout(line, {left, lineTop - atlas.LineHeight(), 1e9f, atlas.LineHeight()},
                     laidColor_, quads_);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
        lineTop -= atlas.LineHeight();
    }
}

ENGINE_REGISTER_TYPE(Text, "Text") {
    type.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("font", &Text::font);
}

}  // namespace engine
