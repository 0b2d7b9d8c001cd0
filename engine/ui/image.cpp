/*
 * Draws an image as one quad, cropped along one axis when it is filled. Draw cuts the rectangle
 * and the texture coordinates by the same fraction, so the picture is revealed rather than
 * squeezed.
 */
#include "engine/ui/image.h"

#include "engine/content/registration.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_painter.h"

namespace engine {

// Only NaN differs from itself, which the test below uses.
void Image::SetFillAmount(float amount) {
    // A NaN would draw nothing sensible; it reads as empty.
    fillAmount = amount == amount ? Mathf::Clamp01(amount) : 0.0f;
}

void Image::Draw(UiPainter& layer, const RectTransform& rect) {
    Rect area = rect.WorldRect();
    Rect uv{0, 0, 1, 1};
    if (type == Type::Filled) {
        // Clamped again because fillAmount is a public field that can be set without
        // SetFillAmount.
        const float amount = Mathf::Clamp01(fillAmount);
        if (amount <= 0) return;
        const bool fromFar = fillOrigin == 1;
        if (fillMethod == FillMethod::Horizontal) {
            // With width 200, amount 0.25 and the far origin, cut is 150: the area moves right by
            // 150 and keeps 50, and uv starts at 0.75 with width 0.25.
            const float cut = area.width * (1 - amount);
            if (fromFar) area.x += cut, uv.x = 1 - amount;
            area.width -= cut;
            uv.width = amount;
        } else {
            const float cut = area.height * (1 - amount);
            if (fromFar) area.y += cut, uv.y = 1 - amount;
            area.height -= cut;
            uv.height = amount;
        }
    }
    layer.DrawQuad(area, DrawnColor(), sprite.Get(), uv);
}

ENGINE_REGISTER_ENUM(Image::Type, "Image.Type",
                     {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}});
ENGINE_REGISTER_ENUM(Image::FillMethod, "Image.FillMethod",
                     {{"Horizontal", Image::FillMethod::Horizontal},
                      {"Vertical", Image::FillMethod::Vertical}});

ENGINE_REGISTER_TYPE(Image, "Image") {
    type.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Method("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace engine
