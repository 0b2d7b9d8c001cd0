#pragma once

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/core/type_slot.h"

namespace engine {

// Platform modules call components through handler interfaces that each module defines (a
// trigger handler in physics, a pointer handler in the user interface), which a component class
// implements beside Component. Core knows none of them: this finds the interface on a component,
// and remembers per registered class which interfaces it has, so a dispatcher that asks every
// component of an object pays for the cast only where the class implements it.
template <class Interface>
Interface* HandlerOf(Component& component) {
    return detail::ComponentAs<Interface>(component);
}

}  // namespace engine
