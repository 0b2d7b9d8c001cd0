#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/physics/trigger_handler.h"

namespace engine {
class SceneObject;
}

namespace Quillfen::Physics {

// Hands a trigger volume's enters to authored content: each collider entering a trigger of its
// object invokes OnEntered with the collider's scene object, once per entry. Which layers reach
// the volume is the project's collision matrix; a binding without a constant argument receives
// the entering object (a bumper post binds its own Bumper.Bump).
class TriggerEnterEvent : public engine::Component, public engine::TriggerEnterHandler {
public:
    engine::BindableEvent<engine::SceneObject*> OnEntered;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Quillfen::Physics
