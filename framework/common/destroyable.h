#pragma once

#include "engine/core/component.h"

namespace Quillfen::CommonTools::Utils {

// Lets an authored event destroy the object it sits on.
class Destroyable : public engine::Component {
public:
    // Destroys its scene object at the end of the frame.
    void Destroy();
};

}  // namespace Quillfen::CommonTools::Utils
