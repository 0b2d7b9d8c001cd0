/*
 * Draws a three-line cross for debugging; the two shorter overloads fill in white and a duration
 * of 0 and hand on to the full one.
 */
#include "framework/common/debug_extension.h"

#include "engine/render/debug_draw.h"

namespace Quillfen::CommonTools::Extensions {

void DebugExtension::DrawCross(engine::Vector3 center, float size) {
    DrawCross(center, size, engine::Color::White(), 0);
}

void DebugExtension::DrawCross(engine::Vector3 center, float size, engine::Color color) {
    DrawCross(center, size, color, 0);
}

void DebugExtension::DrawCross(engine::Vector3 center, float size, engine::Color color,
                               float duration) {
    for (const engine::Vector3 axis :
         {engine::Vector3::Up(), engine::Vector3::Right(), engine::Vector3::Forward()}) {
        engine::Debug::DrawLine(center - axis * size, center + axis * size, color, duration);
    }
}

}  // namespace Quillfen::CommonTools::Extensions
