#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace engine {

class Draw2D;
class Texture2D;

// Where user-interface graphics draw: the 2D layer, through the clipping of the masks they are
// under (a scroll view's viewport), so that what lies outside a mask is cut away.
class UiPainter {
public:
    explicit UiPainter(Draw2D& layer) : layer_(layer) {}

    void DrawQuad(const Rect& rect, Color color, const Texture2D* texture = nullptr,
                  const Rect& uv = {0, 0, 1, 1});

    // Clips what is drawn until the matching PopClip to `rect` as well.
    void PushClip(const Rect& rect);
    void PopClip();
    bool Clipping() const { return !clips_.empty(); }
    // Nothing drawn now would show.
    bool ClippedAway(const Rect& rect) const;

    // Screen pixels to a unit of the canvas being drawn (its scale factor): what text is
    // rasterised at. Scales below the canvas (a label's pop) stretch the glyphs instead, so
    // an animated scale does not build a glyph atlas for every size it passes through.
    float CanvasScale() const { return canvasScale_; }
    void SetCanvasScale(float scale) { canvasScale_ = scale; }

private:
    Draw2D& layer_;
    std::vector<Rect> clips_;
    float canvasScale_ = 1;
};

}  // namespace engine
