#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Quillfen::SceneManager::Transitions {

// A cover effect: a checkerboard of squares over the cover's rectangle that grow and fade in
// one after another as `transitionPercent` (driven by the cover's animation) goes from 0 (open)
// to 1 (covered).
class SquareTransition : public engine::Component {
public:
    engine::Ref<engine::SceneObject> squareA;  // authored template: an image with a rectangle
    engine::Ref<engine::SceneObject> squareB;  // authored template of the same size
    float transitionPercent = 0;               // authored, animated

    int LineCount() const { return _lineCount; }
    int ColumnCount() const { return _columnCount; }
    const std::vector<engine::Ref<engine::Image>>& Squares() const { return _squares; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    std::vector<engine::Ref<engine::Image>> _squares;
    engine::Ref<engine::RectTransform> _rectTransform;
    int _lineCount = 0;
    int _columnCount = 0;
};

}  // namespace Quillfen::SceneManager::Transitions
