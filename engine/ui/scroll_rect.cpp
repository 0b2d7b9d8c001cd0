/*
 * Turns the place of the content against the view into a fraction of the hidden length, and back.
 * Both directions measure world rectangles, so content and view may sit under different parents.
 * The setter then converts the shift it needs into the content's parent space and moves the
 * content through its anchored position. Positions are not clamped, so values outside 0 to 1
 * scroll past the edges.
 */
#include "engine/ui/scroll_rect.h"

#include "engine/content/registration.h"

namespace engine {

namespace {
float MinOf(const Rect& r, int axis) {
    return axis == 0 ? r.x : r.y;
}
float SizeOf(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}
}  // namespace

const RectTransform* ScrollRect::View() const {
    // Null when no viewport is set and the object has a plain transform; callers check for that.
    if (const RectTransform* view = viewport.Get()) return view;
    return dynamic_cast<const RectTransform*>(&GetTransform());
}

float ScrollRect::NormalizedPosition(int axis) const {
    const RectTransform* moved = content.Get();
    const RectTransform* view = View();
    if (!moved || !view) return 0;
    const Rect c = moved->WorldRect(), v = view->WorldRect();
    const float hidden = SizeOf(c, axis) - SizeOf(v, axis);
    if (hidden <= 0) return 0;
    // Content 1000 wide starting at -300, in a view 400 wide starting at 0, hides 600 and stands
    // at 300 / 600 = 0.5.
    return (MinOf(v, axis) - MinOf(c, axis)) / hidden;
}

void ScrollRect::SetNormalizedPosition(int axis, float position) {
    RectTransform* moved = content.Get();
    const RectTransform* view = View();
    if (!moved || !view) return;
    const Rect c = moved->WorldRect(), v = view->WorldRect();
    const float hidden = SizeOf(c, axis) - SizeOf(v, axis);
    if (hidden <= 0) return;
    const float worldShift = (MinOf(v, axis) - hidden * position) - MinOf(c, axis);
    // The shift in the content's parent space, where its anchored position is measured.
    const Transform* parent = moved->Parent();
    // A world shift of -300 under a parent scaled by 2 is -150 in anchored units. A zero scale has
    // no such conversion, so the content stays put.
    const float scale = parent ? parent->LossyScale()[axis] : 1.0f;
    if (scale == 0) return;
    Vector2 anchored = moved->anchoredPosition;
    anchored[axis] += worldShift / scale;
    moved->SetAnchoredPosition(anchored);
}

float ScrollRect::HorizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float position) {
    SetNormalizedPosition(0, position);
}
float ScrollRect::VerticalNormalizedPosition() const {
    return NormalizedPosition(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float position) {
    SetNormalizedPosition(1, position);
}

ENGINE_REGISTER_TYPE(ScrollRect, "ScrollRect") {
    type.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
}

}  // namespace engine
