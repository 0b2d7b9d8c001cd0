#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Animator;
}
class CharacterController;

// Shows a runner's stun: after every frame's updates, the bool parameter named
// `stunnedPropertyName` of the first animator below the runner follows its controller's
// `stunned`, so the graph can play a stunned state for as long as the stun lasts.
class StunAnimation : public engine::Component {
public:
    std::string stunnedPropertyName = "Stunned";

    void OnStart() override;
    void OnAfterUpdate() override;

private:
    engine::Ref<CharacterController> controller;
    engine::Ref<engine::Animator> animator;
    int stunnedId = 0;
    bool shown = false;
};
