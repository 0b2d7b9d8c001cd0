#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// A view onto a content rectangle larger than itself. The normalised position says how far the
// content has scrolled: 0 shows its left (or bottom) edge at the viewport's, 1 its right (or
// top) edge at the viewport's.
class ScrollRect : public Component {
public:
    Ref<RectTransform> content;   // authored
    Ref<RectTransform> viewport;  // authored; its own rectangle when empty
    bool horizontal = true;       // authored
    bool vertical = true;         // authored

    // 0 when the content fits in the view.
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);

private:
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float position);
    const RectTransform* View() const;
};

}  // namespace engine
