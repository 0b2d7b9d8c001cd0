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
    const std::size_t kind = detail::TypeSlot<Interface>();
    const TypeInfo* type = component.Type();
    if (type && type->KnownHandler(kind) == TypeInfo::HandlerAnswer::No) return nullptr;
    auto* handler = dynamic_cast<Interface*>(&component);
    if (type) type->NoteHandler(kind, handler != nullptr);
    return handler;
}

}  // namespace engine
