/*
 * Keeps a shape on its engine's renderer list while it is enabled, and registers the authored
 * fields of the shape types. Disc and rectangle add only their own dimensions and name
 * ShapeRenderer as their base.
 */
#include "engine/render/shape_renderer.h"

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/render/renderer.h"

namespace engine {

void ShapeRenderer::OnEnable() {
    // Of adds the renderer if the engine has none yet, so shapes may be enabled first.
    Renderer::Of(GetEngine()).Add(*this);
}

void ShapeRenderer::OnDisable() {
    Renderer::Of(GetEngine()).Remove(*this);
}

ENGINE_REGISTER_TYPE(ShapeRenderer, "ShapeRenderer") {
    type.RunsInEditMode()
        .Field("color", &ShapeRenderer::color)
        .Field("filled", &ShapeRenderer::filled)
        .Field("thickness", &ShapeRenderer::thickness)
        .With(Range::From(0));
}

ENGINE_REGISTER_TYPE(DiscShape, "DiscShape") {
    type.Base<ShapeRenderer>().Field("radius", &DiscShape::radius).With(Range::From(0));
}

ENGINE_REGISTER_TYPE(RectangleShape, "RectangleShape") {
    type.Base<ShapeRenderer>()
        .Field("width", &RectangleShape::width)
        .With(Range::From(0))
        .Field("height", &RectangleShape::height)
        .With(Range::From(0));
}

}  // namespace engine
