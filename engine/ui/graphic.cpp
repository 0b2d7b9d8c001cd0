/*
 * Combines a graphic's authored colour with its tint and registers the fields common to drawn
 * things.
 */
#include "engine/ui/graphic.h"

#include "engine/content/registration.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Alpha multiplies too: 0.5 authored with a 0.5 tint draws at 0.25.
Color Graphic::DrawnColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

RectTransform* Graphic::GetRectTransform() const {
    return AsRectTransform(GetTransform());
}

ENGINE_REGISTER_TYPE(Graphic, "Graphic") {
    type.Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty);
}

}  // namespace engine
