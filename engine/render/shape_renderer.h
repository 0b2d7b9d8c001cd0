#pragma once

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

// A flat vector shape on its object's local x-y plane, in one colour: a disc or a rectangle,
// filled or drawn as an outline of `thickness`. The renderer draws it where the object stands.
class ShapeRenderer : public Component {
public:
    Color color = Color::White();  // authored
    bool filled = true;            // authored
    float thickness = 0.1f;        // authored: the outline's width

    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }

    void OnEnable() override;
    void OnDisable() override;
};

class DiscShape : public ShapeRenderer {
public:
    float radius = 0.5f;  // authored
};

class RectangleShape : public ShapeRenderer {
public:
    float width = 1;   // authored
    float height = 1;  // authored
};

}  // namespace engine
