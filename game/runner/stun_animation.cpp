/*
 * Copies the controller's stunned flag to an animator parameter, writing only on a change. OnStart
 * finds both components and brings the parameter to a known value; OnAfterUpdate then compares the
 * flag with the last value written. The animator must exist before OnStart runs, hence the
 * execution order given at registration.
 */
#include "game/runner/stun_animation.h"

#include "engine/animation/animator.h"
#include "engine/content/registration.h"
#include "framework/character/skin_selector.h"
#include "framework/common/execution_markers.h"
#include "game/runner/character_controller.h"

void StunAnimation::OnStart() {
    controller = GetComponent<CharacterController>();
    animator = Owner().GetComponentInChildren<engine::Animator>();
    // Hashed once, so a later change of the name has no effect until OnStart runs again.
    stunnedId = engine::Animator::StringToHash(stunnedPropertyName);
    // This and the parameter must start out equal, since OnAfterUpdate writes only when stunned
    // differs from shown.
    shown = false;
    animator->SetBool(stunnedId, false);
}

void StunAnimation::OnAfterUpdate() {
    if (controller->stunned == shown) return;
    shown = controller->stunned;
    animator->SetBool(stunnedId, shown);
}

ENGINE_REGISTER_TYPE(StunAnimation, "StunAnimation") {
    // The model, and its animator, come from the skin selector.
    type.With(
            Quillfen::CommonTools::ExecuteAfterAttribute(typeid(Quillfen::Character::SkinSelector)))
        .Field("stunnedPropertyName", &StunAnimation::stunnedPropertyName);
}
