/*
 * Registers TransformRegisterer with its one authored link, the variable that its creation step
 * writes into.
 */
#include "framework/scriptable/registerers.h"

#include "engine/content/registration.h"

namespace Quillfen::Registerers {

ENGINE_REGISTER_TYPE(TransformRegisterer, "TransformRegisterer") {
    type.Field("transformVariable", &TransformRegisterer::transformVariable);
}

}  // namespace Quillfen::Registerers
