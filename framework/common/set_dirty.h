#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"

namespace Quillfen::CommonTools::Utils {

// Marks a user-interface graphic's vertices dirty every frame, so that mesh effects on it (a
// gradient, an outline) follow changes that the graphic itself does not see.
class SetDirty : public engine::Component {
public:
    // The graphic on the same object; taken from it when the component is added without one.
    engine::Ref<engine::Graphic> m_graphic;  // authored

    void OnCreate() override;
    // Fails with the null-reference error while there is no graphic.
    void OnUpdate() override;
};

}  // namespace Quillfen::CommonTools::Utils
