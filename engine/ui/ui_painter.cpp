/*
 * Cuts quads to the current mask before they reach the 2D layer. Each entry of the clip stack is
 * already the intersection with those below it, so drawing looks at the top one alone and a pop
 * restores the outer mask.
 */
#include "engine/ui/ui_painter.h"

#include <algorithm>

#include "engine/render/draw_2d.h"

namespace engine {

namespace {
Rect Intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    // Rectangles that don't overlap give a zero size, not a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

void UiPainter::PushClip(const Rect& rect) {
    clips_.push_back(clips_.empty() ? rect : Intersection(clips_.back(), rect));
}

void UiPainter::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

bool UiPainter::ClippedAway(const Rect& rect) const {
    if (clips_.empty()) return false;
    const Rect kept = Intersection(clips_.back(), rect);
    return kept.width <= 0 || kept.height <= 0;
}

void UiPainter::DrawQuad(const Rect& rect, Color color, const Texture2D* texture, const Rect& uv) {
    if (clips_.empty()) {
        layer_.DrawQuad(rect, color, texture, uv);
        return;
    }
    const Rect kept = Intersection(clips_.back(), rect);
    // This also keeps the divisions below from dividing by zero.
    if (kept.width <= 0 || kept.height <= 0 || rect.width <= 0 || rect.height <= 0) return;
    // The texture region shrinks in proportion with the rectangle.
    const float u0 = (kept.x - rect.x) / rect.width, u1 = (kept.XMax() - rect.x) / rect.width;
    const float v0 = (kept.y - rect.y) / rect.height, v1 = (kept.YMax() - rect.y) / rect.height;
    // Losing the left quarter of a quad turns a uv region at 0.5, 0.2 wide, into one at 0.55, 0.15
    // wide.
    const Rect cut{uv.x + uv.width * u0, uv.y + uv.height * v0, uv.width * (u1 - u0),
                   uv.height * (v1 - v0)};
    layer_.DrawQuad(kept, color, texture, cut);
}

}  // namespace engine
