#pragma once

#include "engine/core/component.h"
#include "engine/math/vector2.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class RectTransform;

// Places the rectangles of its object's active children; the layout calls it once the object's
// own rectangle is in place and before the children are laid out in turn.
class LayoutGroup : public Component {
public:
    TextAnchor childAlignment = TextAnchor::UpperLeft;  // authored

    virtual void SetLayout() = 0;
    // The size the children need, for a content size fitter.
    virtual Vector2 PreferredSize() const = 0;
};

// Children in cells of one size, rows filled left to right from the top, the block of cells
// aligned in the rectangle by `childAlignment`.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vector2 cellSize{100, 100};                    // authored
    Vector2 spacing;                               // authored
    Constraint constraint = Constraint::Flexible;  // authored
    int constraintCount = 2;                       // authored, at least 1

    void SetLayout() override;
    Vector2 PreferredSize() const override;
    // Columns and rows for that many children.
    void GridOf(int children, int& columns, int& rows) const;
};

// Sizes its rectangle to what the layout group on the same object needs, along the axes asked.
class ContentSizeFitter : public Component {
public:
    bool horizontalFit = false;  // authored
    bool verticalFit = false;    // authored

    void Fit(RectTransform& rect);
};

}  // namespace engine
