#pragma once

#include <vector>

#include "engine/spline/bezier_path.h"

namespace spline_test {

// A straight open path with its controls at the thirds.
inline engine::BezierPath StraightPath(engine::Vector3 from, engine::Vector3 to) {
    const engine::Vector3 step = (to - from) / 3.0f;
    return engine::BezierPath({from, from + step, to - step, to});
}

// A closed circle about the origin in the horizontal plane, four segments, leaving (radius, 0, 0)
// towards +z.
inline engine::BezierPath CirclePath(float radius) {
    const float k = 0.5522847498f * radius;  // the usual four-arc handle length
    return engine::BezierPath(
        {
            {radius, 0, 0},
            {radius, 0, k},
            {k, 0, radius},  // towards +z
            {0, 0, radius},
            {-k, 0, radius},
            {-radius, 0, k},  // towards -x
            {-radius, 0, 0},
            {-radius, 0, -k},
            {-k, 0, -radius},  // towards -z
            {0, 0, -radius},
            {k, 0, -radius},
            {radius, 0, -k},  // back to the start
        },
        true);
}

// A closed square of straight sides: (0,0,0) -> (10,0,0) -> (10,0,10) -> (0,0,10) -> back.
inline engine::BezierPath SquareLoop() {
    const std::vector<engine::Vector3> corners{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    std::vector<engine::Vector3> points;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const engine::Vector3 a = corners[i];
        const engine::Vector3 b = corners[(i + 1) % corners.size()];
        points.insert(points.end(), {a, a + (b - a) / 3.0f, b - (b - a) / 3.0f});
    }
    return engine::BezierPath(points, true);
}

}  // namespace spline_test
