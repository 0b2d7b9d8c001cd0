#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"

// Something that can die, once: the first Kill clears `alive` and invokes OnKilled; later ones
// do nothing. What a death means (a respawn, the end of the level) is bound in the scene.
class Killable : public engine::Component {
public:
    engine::BindableEvent<> OnKilled;
    bool alive = true;

    void Kill();
};
