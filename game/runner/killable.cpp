/*
 * Lets code and authored content end a component's life once and announce it.
 */
#include "game/runner/killable.h"

#include "engine/content/registration.h"

void Killable::Kill() {
    if (!alive) return;
    // Cleared before the event, so a listener that calls Kill again returns at the check above.
    alive = false;
    OnKilled.Invoke();
}

ENGINE_REGISTER_TYPE(Killable, "Killable") {
    type.Field("OnKilled", &Killable::OnKilled)
        .Field("alive", &Killable::alive)
        .Method("Kill", &Killable::Kill);
}
