#pragma once

#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/input/input_action.h"

namespace engine {

// The actions a player has and what drives each, authored as a shared asset ("Run" on the
// pointer's press, "Turn" on a horizontal drag). Every player input makes its own actions from
// it. A map with two actions of one name, or a binding its action cannot read, is refused as it
// loads.
class InputActionMap : public Asset {
public:
    std::vector<InputActionDefinition> actions;

    const InputActionDefinition* Find(std::string_view name) const;
};

}  // namespace engine
