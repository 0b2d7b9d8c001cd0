#pragma once

#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace Quillfen::CommonTools::Extensions {

// Debug drawing beyond single lines, through the engine's debug lines (kept for their duration,
// drawn by the renderer, read by tests and tools when headless).
class DebugExtension {
public:
    // Three lines through `center` along the world's up, right and forward axes, each from
    // center − axis × size to center + axis × size: white, for one frame unless told otherwise.
    static void DrawCross(engine::Vector3 center, float size);
    static void DrawCross(engine::Vector3 center, float size, engine::Color color);
    static void DrawCross(engine::Vector3 center, float size, engine::Color color, float duration);
};

}  // namespace Quillfen::CommonTools::Extensions
