#pragma once

#include "engine/core/ref.h"
#include "engine/render/texture2d.h"
#include "engine/ui/graphic.h"

namespace engine {

// A picture in its rectangle: a sprite (a texture) tinted by its colour, or plain colour without
// one. A filled image shows only the part of it that its fill amount says, from its origin edge
// along the fill method's axis, as a bar or a countdown does.
class Image : public Graphic {
public:
    enum class Type { Simple = 0, Filled = 1 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };

    Ref<Texture2D> sprite;                           // authored
    Type type = Type::Simple;                        // authored
    FillMethod fillMethod = FillMethod::Horizontal;  // authored
    // 0 fills from the left (or bottom) edge, 1 from the right (or top) one.
    int fillOrigin = 0;  // authored

    // Kept within [0, 1].
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float amount);
    Texture2D* Sprite() const { return sprite.Get(); }
    void SetSprite(Texture2D* texture) { sprite = texture; }

    void Draw(UiPainter& painter, const RectTransform& rect) override;

    float fillAmount = 1;  // authored
};

}  // namespace engine
