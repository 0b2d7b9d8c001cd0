/*
 * Places children in a grid and fits a rectangle to that grid's size. GridOf turns a child count
 * into columns and rows, PreferredSize turns those into the extent of the block, and SetLayout
 * aligns the block in the object's rectangle and writes each placed child's anchors, size and
 * position. ContentSizeFitter resizes a rectangle from the same PreferredSize.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// SetLayout skips children by the same two tests; if they differed, the grid would be worked out
// for another number of cells than it places.
int ActiveRectChildren(const SceneObject& object) {
    int n = 0;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const SceneObject& child = object.ChildAt(i);
        if (child.ActiveSelf() && dynamic_cast<RectTransform*>(&child.GetTransform())) ++n;
    }
    return n;
}

}  // namespace

void GridLayoutGroup::GridOf(int children, int& columns, int& rows) const {
    // Held to 1 or more, since the field can be set directly and the divisions below need it.
    const int count = std::max(1, constraintCount);
    if (children <= 0) {
        columns = rows = 0;
        return;
    }
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = std::min(count, children);
            // Rounds up, so 7 children in 3 columns take (7 + 2) / 3 = 3 rows. With 2 children,
            // columns drops to 2 and the block has no empty column.
            rows = (children + count - 1) / count;
            break;
        case Constraint::FixedRowCount:
            rows = std::min(count, children);
            columns = (children + count - 1) / count;
            break;
        case Constraint::Flexible: {
            const auto* rect = dynamic_cast<const RectTransform*>(&GetTransform());
            const float width = rect ? rect->Size().x : cellSize.x;
            const float step = cellSize.x + spacing.x;
            // A row of n cells has n - 1 gaps, so one gap is added to the width first: 320 wide
            // with cells of 100 and gaps of 10 gives 330 / 110 = 3. A step of 0 or less puts the
            // children in one row.
            const int fit = step > 0 ? static_cast<int>((width + spacing.x) / step) : children;
            columns = std::clamp(fit, 1, children);
            rows = (children + columns - 1) / columns;
            break;
        }
    }
}

Vector2 GridLayoutGroup::PreferredSize() const {
    int columns = 0, rows = 0;
    GridOf(ActiveRectChildren(Owner()), columns, rows);
    const auto extent = [](int cells, float cell, float gap) {
        // No cells give 0 rather than a negative gap; 3 cells of 100 with gaps of 10 give 320.
        return cells > 0 ? static_cast<float>(cells) * cell + static_cast<float>(cells - 1) * gap
                         : 0.0f;
    };
    return {extent(columns, cellSize.x, spacing.x), extent(rows, cellSize.y, spacing.y)};
}

void GridLayoutGroup::SetLayout() {
    auto* own = dynamic_cast<RectTransform*>(&GetTransform());
    if (!own) return;
    const int children = ActiveRectChildren(Owner());
    int columns = 0, rows = 0;
    GridOf(children, columns, rows);
    if (children == 0) return;
    const Vector2 block = PreferredSize();
    // Negative when the block is larger than the rectangle; an align of 0.5 then lets it overhang
    // both sides equally.
    const Vector2 room = own->Size() - block;
    const Vector2 align = AlignmentOf(childAlignment);
    // From the rectangle's top-left corner: the free room goes before the block as aligned.
    const float left = room.x * align.x;
    const float top = room.y * (1.0f - align.y);
    int index = 0;
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) {
        SceneObject& child = Owner().ChildAt(i);
        auto* rect = dynamic_cast<RectTransform*>(&child.GetTransform());
        if (!child.ActiveSelf() || !rect) continue;
        // index counts only placed children, so a skipped one leaves no hole. With 3 columns,
        // index 4 is column 1, row 1.
        const int column = index % columns, row = index / columns;
        ++index;
        rect->anchorMin = rect->anchorMax = {0, 1};
        rect->sizeDelta = cellSize;
        const float x = left + static_cast<float>(column) * (cellSize.x + spacing.x);
        const float y = top + static_cast<float>(row) * (cellSize.y + spacing.y);
        // y runs down from the top-left anchor, hence the minus, and the cell's corner is moved to
        // the pivot: x = 110 with a cell of 100 and a pivot of 0.5 gives 160.
        rect->anchoredPosition = {x + cellSize.x * rect->pivot.x,
                                  -(y + cellSize.y * (1.0f - rect->pivot.y))};
    }
}

void ContentSizeFitter::Fit(RectTransform& rect) {
    const auto* group = GetComponent<LayoutGroup>();
    if (!group || !(horizontalFit || verticalFit)) return;
    // Both axes use the size measured before either is changed; a Flexible grid takes its columns
    // from the width at that moment.
    const Vector2 size = group->PreferredSize();
    if (horizontalFit) rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    if (verticalFit) rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

ENGINE_REGISTER_ENUM(TextAnchor, "TextAnchor",
                     {{"UpperLeft", TextAnchor::UpperLeft},
                      {"UpperCenter", TextAnchor::UpperCenter},
                      {"UpperRight", TextAnchor::UpperRight},
                      {"MiddleLeft", TextAnchor::MiddleLeft},
                      {"MiddleCenter", TextAnchor::MiddleCenter},
                      {"MiddleRight", TextAnchor::MiddleRight},
                      {"LowerLeft", TextAnchor::LowerLeft},
                      {"LowerCenter", TextAnchor::LowerCenter},
                      {"LowerRight", TextAnchor::LowerRight}});
ENGINE_REGISTER_ENUM(GridLayoutGroup::Constraint, "GridLayoutGroup.Constraint",
                     {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                      {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                      {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});

ENGINE_REGISTER_TYPE(LayoutGroup, "LayoutGroup") {
    type.Field("childAlignment", &LayoutGroup::childAlignment);
}

ENGINE_REGISTER_TYPE(GridLayoutGroup, "GridLayoutGroup") {
    type.Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .With(Range::From(1));
}

ENGINE_REGISTER_TYPE(RectMask2D, "RectMask2D") {}

ENGINE_REGISTER_TYPE(ContentSizeFitter, "ContentSizeFitter") {
    type.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

}  // namespace engine
