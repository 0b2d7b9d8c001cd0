#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {
class BezierPath;
class MeshFilter;
}  // namespace engine

// Generates the running surface of a track from its spline path: a flat strip of `width`
// centred on the path, with a wall on each edge running down, and outwards by `sloppiness`, to
// the world height `lowestPoint`. The mesh serves both for drawing and for collision, and its
// width is what the path followers take as the track's width.
class PathMeshMaker : public engine::Component {
public:
    float levelOfDetail = 0.1f;  // spacing of the cross-sections; at least 0.1
    float uvDistanceRepeat = 5;  // path length per repetition of the texture
    float width = 10;
    float lowestPoint = -5;
    float sloppiness = 1;  // bottom half-width as a multiple of width; at least 0.5

    float Width() const { return width; }

    // Builds the mesh and assigns it to the mesh filter and the mesh collider of this object.
    void Make();

    // Points `levelOfDetail` apart along the Bezier path, in its local space, from its first
    // anchor on; the last anchor only when the spacing falls on it.
    std::vector<engine::Vector3> GetEvenlySpacedPointsOnCurve(const engine::BezierPath& bezierPath,
                                                              float resolution) const;
};

// Flattens a ground mesh under the track: every vertex horizontally within `radius` of the path
// on this object takes the path's height there.
class MeshModifier : public engine::Component {
public:
    engine::Color color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    float radius = 5;
    engine::Ref<engine::MeshFilter> meshFilter;

    void ModifyMesh();
};
