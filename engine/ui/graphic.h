#pragma once

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

class UiPainter;
class RectTransform;

// Something the user interface draws (an image, a text): it works out its vertices again when it
// is marked dirty, before the next frame is drawn. Mesh effects that change a graphic's look
// without touching its own fields mark it dirty themselves.
class Graphic : public Component {
public:
    Color color = Color::White();  // authored
    // Whether it takes the pointer: a graphic that does not is invisible to clicks.
    bool raycastTarget = true;  // authored

    // Asks for the vertices to be worked out again before the next draw.
    virtual void SetVerticesDirty() { verticesDirty_ = true; }
    bool VerticesDirty() const { return verticesDirty_; }
    // The layout takes the request once it has rebuilt the vertices.
    void ClearVerticesDirty() { verticesDirty_ = false; }

    // A colour that multiplies the authored one, for buttons' transitions; not authored.
    Color Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    Color DrawnColor() const;

    RectTransform* GetRectTransform() const;

    // Draws itself into the 2D layer (through the masks above it), in its rectangle in
    // screen pixels.
    virtual void Draw(UiPainter& painter, const RectTransform& rect) { (void)painter, (void)rect; }
    // Builds, while its level loads, what its first draw through `painter` would otherwise build in
    // the level's first frame (a text's glyph atlas), so that frame costs no more than the others.
    virtual void Prepare(const UiPainter& painter) { (void)painter; }

private:
    Color tint_ = Color::White();
    bool verticesDirty_ = true;  // a new graphic has no vertices yet
};

}  // namespace engine
