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

void Text::Draw(UiPainter& layer, const RectTransform& rect) {
    if (text.empty()) return;
    const Rect area = rect.WorldRect();
    // Drawn at the pixel size it has on the screen, so a scaled canvas keeps text sharp.
    const float scale = rect.LossyScale().y;
    const int pixels = static_cast<int>(std::lround(static_cast<float>(fontSize) * scale));
    Font* face = font.Get();
    if (!face) face = Font::Default(GetEngine());
    // The atlas of the last layout serves as long as the font and the size stay.
    const FontAtlas* atlas = face == laidFont_ && pixels == laidPixels_ && laidAtlas_ ? laidAtlas_
                             : face ? face->Atlas(pixels)
                                    : nullptr;
    if (!atlas) return;
    laidFont_ = face;
    if (VerticesDirty() || atlas != laidAtlas_ || pixels != laidPixels_ ||
        alignment != laidAlignment_ || !Same(area, laidArea_) || text != laidText_) {
        Lay(*atlas, area);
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

void Text::Lay(const FontAtlas& atlas, const Rect& area) {
    ++layoutCount_;
    quads_.clear();
    laidText_.assign(text);
    laidArea_ = area;
    laidAlignment_ = alignment;
    laidAtlas_ = &atlas;
    laidColor_ = DrawnColor();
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
