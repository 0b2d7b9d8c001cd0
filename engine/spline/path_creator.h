#pragma once

#include <memory>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/spline/bezier_path.h"
#include "engine/spline/vertex_path.h"

namespace engine {

// The authored track path of a scene object: a Bezier path in the object's local space and the
// vertex path sampled from it, placed in the world where the object stood when it was sampled.
//
// Every change made through this component samples a new vertex path object and destroys the old
// one, so that anything still linking to the old shape reads none rather than stale points.
class PathCreator : public Component {
public:
    PathCreator();
    ~PathCreator() override;

    // Authored. After changing these fields directly, call NotifyPathModified().
    BezierPath bezierPath;
    float maxAngleError = VertexPathSettings{}.maxAngleError;
    float minVertexSpacing = VertexPathSettings{}.minVertexSpacing;

    // Fired after each change, once the new vertex path is in place.
    BindableEvent<> PathUpdated;

    void OnCreate() override;

    // The current vertex path; sampled on first use if the component has not been created yet.
    VertexPath& Path();

    const BezierPath& GetBezierPath() const { return bezierPath; }
    void SetBezierPath(BezierPath path);
    VertexPathSettings Settings() const { return {maxAngleError, minVertexSpacing}; }
    void SetSettings(const VertexPathSettings& settings);
    // Samples the path again, for changes made to the fields or to the object's placement.
    void NotifyPathModified();

private:
    void Rebuild();

    std::unique_ptr<VertexPath> vertexPath_;
};

}  // namespace engine
