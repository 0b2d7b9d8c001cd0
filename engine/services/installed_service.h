#pragma once

#include "engine/core/engine_core.h"

namespace engine {

// The engine's service of an interface: the one installed for it (a test's double, say), else
// one of the default kind, made and owned by the engine on first use.
template <class Interface, class Default>
Interface& InstalledService(EngineCore& engine) {
    if (Interface* installed = engine.Services().Get<Interface>()) return *installed;
    Default& made = engine.Services().Emplace<Default>();
    engine.Services().Set<Interface>(made);
    return made;
}

}  // namespace engine
