/*
 * Derives a rectangle from its parent's. Size and the anchors' reference point are worked out on
 * each call, with Size recursing up the parents, so nothing cached goes stale when a parent
 * resizes. The local position is stored, and Place keeps it in line, using placedAt_ to tell a
 * move made from outside from its own. A child's place depends on its parent's size and pivot, so
 * those must be settled before the child is placed.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/content/registration.h"
#include "engine/content/scene_file.h"
#include "engine/core/scene_object.h"

namespace engine {

RectTransform* AsRectTransform(Transform& transform) {
    static const TypeInfo* const kRect = TypeRegistry::Instance().Find<RectTransform>();
    static const TypeInfo* const kPlain = TypeRegistry::Instance().Find<Transform>();
    const TypeInfo* type = transform.Type();
    if (type == kRect) return static_cast<RectTransform*>(&transform);
    if (type == kPlain) return nullptr;
    return dynamic_cast<RectTransform*>(&transform);
}

const RectTransform* AsRectTransform(const Transform& transform) {
    return AsRectTransform(const_cast<Transform&>(transform));
}

RectTransform* RectTransform::ParentRect() const {
    if (!HasOwner()) return nullptr;
    const SceneObject* parent = Owner().Parent();
    return parent ? AsRectTransform(parent->GetTransform()) : nullptr;
}

Vector2 RectTransform::Size() const {
    const RectTransform* parent = ParentRect();
    if (!parent) return sizeDelta;
    // In a parent 800 wide, anchors at 0 and 1 with a sizeDelta of -20 give a width of 780;
    // anchors at the same point leave just sizeDelta.
    return Vector2::Scale(parent->Size(), anchorMax - anchorMin) + sizeDelta;
}

engine::Rect RectTransform::Rect() const {
    const Vector2 size = Size();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Where the anchors put the pivot before the anchored position moves it, in the parent's
// space: the point of the anchors' span that the pivot divides alike.
Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    if (!parent) return Vector2::Zero();
    const engine::Rect area = parent->Rect();
    // Anchors at 0.2 and 0.8 with a pivot of 0.25 give 0.2 + 0.6 * 0.25 = 0.35 of the parent's
    // extent.
    const Vector2 anchor = anchorMin + Vector2::Scale(anchorMax - anchorMin, pivot);
    return {area.x + area.width * anchor.x, area.y + area.height * anchor.y};
}

void RectTransform::Place() {
    const Vector3 local = LocalPosition();
    // Recorded at x 10 and found at 15, the anchored position gains 5. Before the first placement
    // there is no record to compare with, so the authored value stands.
    if (placed_) anchoredPosition += Vector2{local.x, local.y} - placedAt_;
    const Vector2 wanted = AnchorReference() + anchoredPosition;
    if (!placed_ || wanted.x != local.x || wanted.y != local.y)
        SetLocalPosition({wanted.x, wanted.y, local.z});
    placedAt_ = wanted;
    placed_ = true;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    if (placed_) Place();  // keep a move made meanwhile through the plain transform
    anchoredPosition = position;
    placed_ = false;
    Place();
}

void RectTransform::SetLocalPositionKeepingAnchors(Vector3 position) {
    SetLocalPosition(position);
    anchoredPosition = Vector2{position.x, position.y} - AnchorReference();
    // Recorded as placed, or the next Place would count this same move a second time.
    placedAt_ = {position.x, position.y};
    placed_ = true;
}

void RectTransform::SetWorldPositionKeepingAnchors(Vector3 position) {
    SetPosition(position);
    SetLocalPositionKeepingAnchors(LocalPosition());
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const RectTransform* parent = ParentRect();
    // A parent 800 wide with anchors at 0.25 and 0.75 stretches it to 400, so asking for 500 sets
    // sizeDelta to 100.
    const float stretch = parent ? parent->Size()[i] * (anchorMax[i] - anchorMin[i]) : 0.0f;
    sizeDelta[i] = size - stretch;
}

engine::Rect RectTransform::WorldRect() const {
    const engine::Rect local = Rect();
    const Vector3 a = TransformPoint({local.x, local.y, 0});
    const Vector3 b = TransformPoint({local.XMax(), local.YMax(), 0});
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative.
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x, b.x) - x, std::max(a.y, b.y) - y};
}

ENGINE_REGISTER_TYPE(RectTransform, "RectTransform") {
    type.Base<Transform>()
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
}
[[maybe_unused]] const bool kRectTransformKind =
    RegisterTransformKind("rectTransform", typeid(RectTransform));

}  // namespace engine
