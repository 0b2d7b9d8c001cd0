/*
 * Keeps enabled lights in the engine's list, joining and leaving as they are switched on and off,
 * so that the main light can be looked up there.
 */
#include "engine/render/light.h"

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/render/enabled_list.h"

namespace engine {

void Light::OnEnable() {
    EnabledList<Light>::Add(*this);
}

void Light::OnDisable() {
    EnabledList<Light>::Remove(*this);
}

Light* Light::MainOf(EngineCore& engine) {
    // The test accepts every light, so the first in the list wins.
    return EnabledList<Light>::First(engine, [](const Light&) { return true; });
}

ENGINE_REGISTER_TYPE(Light, "Light") {
    type.RunsInEditMode()
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .With(Range::From(0))
        .Field("ambientLight", &Light::ambientLight);
}

}  // namespace engine
