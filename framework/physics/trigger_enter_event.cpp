/*
 * Passes the owner of each collider that enters the trigger to the OnEntered event, which is
 * registered as an authorable field.
 */
#include "framework/physics/trigger_enter_event.h"

#include "engine/content/registration.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace Quillfen::Physics {

void TriggerEnterEvent::OnTriggerEnter(engine::Collider& other) {
    OnEntered.Invoke(&other.Owner());
}

ENGINE_REGISTER_TYPE(TriggerEnterEvent, "TriggerEnterEvent") {
    type.Field("OnEntered", &TriggerEnterEvent::OnEntered);
}

}  // namespace Quillfen::Physics
