/*
 * Exposes the engine's deferred destruction as a method registered by name, so that authored data
 * can call it.
 */
#include "framework/common/destroyable.h"

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"

namespace Quillfen::CommonTools::Utils {

void Destroyable::Destroy() {
    engine::Destroy(Owner());
}

ENGINE_REGISTER_TYPE(Destroyable, "Destroyable") {
    type.Method("Destroy", &Destroyable::Destroy);
}

}  // namespace Quillfen::CommonTools::Utils
