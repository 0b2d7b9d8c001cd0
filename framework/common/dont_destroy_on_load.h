#pragma once

#include "engine/core/component.h"

namespace Quillfen::CommonTools {

// Keeps its scene object (a root) alive across scene changes, from its creation on.
class DontDestroyOnLoad : public engine::Component {
public:
    void OnCreate() override;
};

}  // namespace Quillfen::CommonTools
