/*
 * Knocks a target's rigid body away from this one, and keeps the engine's list of enabled bumpers
 * up to date. The list is a service shared by the bumpers: each adds itself when enabled and takes
 * itself out when disabled.
 */
#include "game/runner/bumper.h"

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"

using engine::Vector3;

void Bumper::OnCreate() {
    body = GetComponent<engine::Rigidbody>();
}

void Bumper::OnEnable() {
    GetEngine().Services().Emplace<Set>().members.push_back(this);
}

void Bumper::OnDisable() {
    // The set holds plain pointers, so a bumper has to leave it here or readers would meet a stale
    // one.
    if (auto* set = GetEngine().Services().Get<Set>()) std::erase(set->members, this);
}

void Bumper::Bump(engine::SceneObject* target) {
    engine::Ref<engine::SceneObject> targetLink(target);
    auto* targetBody = targetLink->GetComponent<engine::Rigidbody>();
    if (!targetBody) {
        // A loose prop moved by hand has nothing to push. A post meets such props again and
        // again, so it says so once.
        if (!warnedBodiless_) {
            warnedBodiless_ = true;
            engine::Log::Warning("Bumper: " + targetLink->Name() +
                                     " has no Rigidbody to push; bumps on it are ignored",
                                 this);
        }
        return;
    }
    // If both bodies share a position this is zero, and the push is straight up.
    const Vector3 away = (targetBody->Position() - body->Position()).Normalized();
    engine::SendMessage(*targetLink, "Stun");
    // With a coefficient of 50, a step of 0.02 s and a level target along z, the velocity gained
    // is (0, 0.5, 1).
    targetBody->AddForce((away + Vector3::Up() * 0.5f) * forceCoefficient * targetBody->Mass());
    OnCollision.Invoke();
}

ENGINE_REGISTER_TYPE(Bumper, "Bumper") {
    type.Field("forceCoefficient", &Bumper::forceCoefficient)
        .Field("OnCollision", &Bumper::OnCollision)
        .Method("Bump", &Bumper::Bump);
}
