#pragma once

#include "engine/math/vector2.h"

namespace engine {

// Where something sits in a rectangle: a text in its label, cells in a layout group.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// The anchor as fractions of the free room: (0, 1) upper left, (0.5, 0.5) the middle.
constexpr Vector2 AlignmentOf(TextAnchor anchor) {
    const int i = static_cast<int>(anchor);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

}  // namespace engine
