/*
 * Keeps a sampled vertex path in step with an authored Bezier path. The setters end in
 * NotifyPathModified, which samples again and then fires PathUpdated, so listeners find the new
 * path in place; OnCreate and Path only fill in a missing one and fire nothing.
 */
#include "engine/spline/path_creator.h"

#include "engine/content/registration.h"
#include "engine/core/transform.h"

namespace engine {

PathCreator::PathCreator() = default;
PathCreator::~PathCreator() = default;

void PathCreator::OnCreate() {
    if (!vertexPath_) Rebuild();
}

// The reference lasts only until the next Rebuild, which destroys the object behind it.
VertexPath& PathCreator::Path() {
    if (!vertexPath_) Rebuild();
    return *vertexPath_;
}

void PathCreator::SetBezierPath(BezierPath path) {
    bezierPath = std::move(path);
    NotifyPathModified();
}

void PathCreator::SetSettings(const VertexPathSettings& settings) {
    maxAngleError = settings.maxAngleError;
    minVertexSpacing = settings.minVertexSpacing;
    NotifyPathModified();
}

void PathCreator::NotifyPathModified() {
    Rebuild();
    PathUpdated.Invoke();
}

void PathCreator::Rebuild() {
    // The new path exists before the old one goes, so the two never share an identity.
    auto fresh = std::make_unique<VertexPath>(bezierPath, Settings(), &GetTransform());
    fresh->SetName(Name());
    vertexPath_ = std::move(fresh);
}

// The vertex path is not registered, since Rebuild derives it from the three authored fields.
ENGINE_REGISTER_TYPE(PathCreator, "PathCreator") {
    type.RunsInEditMode()
        .Field("bezierPath", &PathCreator::bezierPath)
        .Field("maxAngleError", &PathCreator::maxAngleError)
        .Field("minVertexSpacing", &PathCreator::minVertexSpacing)
        .Field("PathUpdated", &PathCreator::PathUpdated)
        .Method("NotifyPathModified", &PathCreator::NotifyPathModified);
}

}  // namespace engine
