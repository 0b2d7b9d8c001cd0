#pragma once

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

// Something the user interface draws (an image, a text): it works out its vertices again when it
// is marked dirty, before the next frame is drawn. Mesh effects that change a graphic's look
// without touching its own fields mark it dirty themselves.
class Graphic : public Component {
public:
    Color color = Color::White();  // authored

    // Asks for the vertices to be worked out again before the next draw.
    virtual void SetVerticesDirty() { verticesDirty_ = true; }
    bool VerticesDirty() const { return verticesDirty_; }
    // The layout takes the request once it has rebuilt the vertices.
    void ClearVerticesDirty() { verticesDirty_ = false; }

private:
    bool verticesDirty_ = true;  // a new graphic has no vertices yet
};

}  // namespace engine
