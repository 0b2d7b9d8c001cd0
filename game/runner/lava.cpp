/*
 * Kills what enters its trigger and keeps a list, held by the engine's services, of the enabled
 * lava. Enabling adds the component to the list and disabling takes it out again. The height is a
 * separate matter: it is worked out from t when SetHeight runs, so a change to t alone moves
 * nothing.
 */
#include "game/runner/lava.h"

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/runner/killable.h"

void Lava::OnCreate() {
    t = 1;
    SetHeight();
}

void Lava::OnEnable() {
    GetEngine().Services().Emplace<Set>().members.push_back(this);
}

void Lava::OnDisable() {
    if (auto* set = GetEngine().Services().Get<Set>()) std::erase(set->members, this);
}

void Lava::SetHeight() {
    engine::Transform& transform = GetTransform();
    engine::Vector3 position = transform.Position();
    // A straight blend, with t not clamped here: levels -4 and 6 with t 0.25 give -4 + 0.25 * 10 =
    // -1.5.
    position.y = minMaxHeightValues.x + t * (minMaxHeightValues.y - minMaxHeightValues.x);
    transform.SetPosition(position);
}

void Lava::OnTriggerEnter(engine::Collider& other) {
    if (auto* killable = other.Owner().GetComponent<Killable>()) killable->Kill();
}

ENGINE_REGISTER_TYPE(Lava, "Lava") {
    type.Field("minMaxHeightValues", &Lava::minMaxHeightValues)
        .Field("t", &Lava::t)
        .With(engine::Range::From(0, 1))
        .Method("SetHeight", &Lava::SetHeight);
}
