#pragma once

#include "engine/core/transform.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {

// A user-interface rectangle: a transform whose place and size follow its parent rectangle.
// Its anchors are fractions of the parent's rectangle (the same point for a fixed size, apart
// for a rectangle that stretches with its parent); its size is the stretch plus `sizeDelta`;
// `anchoredPosition` is where its pivot sits from the anchors' reference point. Authored under
// "rectTransform" in content. The layout phase keeps the local position in line with these as
// parents resize; the setters below do so at once.
class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin{0.5f, 0.5f};  // authored
    Vector2 anchorMax{0.5f, 0.5f};  // authored
    Vector2 anchoredPosition;       // authored
    Vector2 sizeDelta{100, 100};    // authored
    Vector2 pivot{0.5f, 0.5f};      // authored

    // The rectangle in its own local space: the pivot at the origin.
    engine::Rect Rect() const;
    Vector2 Size() const;
    // The rectangle of the parent rectangle; a root one (a canvas) stands on its own size.
    RectTransform* ParentRect() const;

    void SetAnchoredPosition(Vector2 position);
    // The local position as a point of the parent's space, kept as the anchored position.
    void SetLocalPositionKeepingAnchors(Vector3 position);
    // A world position (screen pixels on an overlay canvas), kept as the anchored position.
    void SetWorldPositionKeepingAnchors(Vector3 position);
    // Gives the rectangle that size along the axis, whatever its anchors stretch; it grows and
    // shrinks about its pivot.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetSizeDelta(Vector2 size) { sizeDelta = size; }

    // The rectangle in world space, which on an overlay canvas is screen pixels (rotation is
    // not taken into account: user-interface rectangles stay upright).
    engine::Rect WorldRect() const;

    // Moves the local position to where the anchors and the anchored position put it, first
    // taking a move made through the plain transform since the last time as a move of the
    // anchored position. The layout calls it top-down; cheap when nothing changed.
    void Place();

private:
    Vector2 AnchorReference() const;

    Vector2 placedAt_;
    bool placed_ = false;
};

// The transform as a user-interface rectangle, or null: without a cast for the two classes
// every object has (the layout asks this of every object it walks, every frame).
RectTransform* AsRectTransform(Transform& transform);
const RectTransform* AsRectTransform(const Transform& transform);

}  // namespace engine
