/*
 * Draws debug shapes for the AI out of single coloured lines: a sphere as three circles, and a
 * path as a chain of segments.
 */
#include "framework/ai/ai_gizmos.h"

#include <cmath>

#include "engine/render/debug_draw.h"

namespace Quillfen::PluggableAI {

void DrawWireSphere(engine::Vector3 center, float radius, engine::Color color) {
    constexpr int kSegments = 24;
    using engine::Vector3;
    // Three great circles, one about each axis.
    const auto point = [&](int axis, int i) {
        // Each step is 15 degrees: i = 6 gives a quarter turn, so c is about 0 and s about the
        // radius. The last segment ends at i = 24, a full turn, which closes the circle.
        const float a = 6.2831853f * static_cast<float>(i) / kSegments;
        const float c = radius * std::cos(a), s = radius * std::sin(a);
        switch (axis) {
            case 0:
                return center + Vector3{0, c, s};
            case 1:
                return center + Vector3{c, 0, s};
            default:
                return center + Vector3{c, s, 0};
        }
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < kSegments; ++i)
            engine::Debug::DrawLine(point(axis, i), point(axis, i + 1), color);
    }
}

void DrawPath(engine::Vector3 from, const std::vector<engine::Vector3>& corners,
              engine::Color color) {
    for (const engine::Vector3& corner : corners) {
        engine::Debug::DrawLine(from, corner, color);
        // Each corner starts the next line: from P with corners A and B this draws P to A, then A
        // to B.
        from = corner;
    }
}

}  // namespace Quillfen::PluggableAI
