#include "engine/ui/graphic.h"

#include "engine/content/registration.h"

namespace engine {

ENGINE_REGISTER_TYPE(Graphic, "Graphic") {
    type.Field("color", &Graphic::color).Method("SetVerticesDirty", &Graphic::SetVerticesDirty);
}

}  // namespace engine
