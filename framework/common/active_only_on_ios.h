#pragma once

#include "engine/core/component.h"

namespace Quillfen::CommonTools::Utils {

// Keeps its object only where the game runs on Apple's platforms (iOS, or macOS, where those
// builds are tried out): anywhere else it deactivates the object when enabled.
class ActiveOnlyOnIOS : public engine::Component {
public:
    void OnEnable() override;
};

}  // namespace Quillfen::CommonTools::Utils
