/*
 * Asks the scene manager, once at creation, to keep its owner across loads; nothing here withdraws
 * that request.
 */
#include "framework/common/dont_destroy_on_load.h"

#include "engine/content/registration.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace Quillfen::CommonTools {

void DontDestroyOnLoad::OnCreate() {
    engine::Engine::Of(GetEngine()).Scenes().KeepAcrossLoads(Owner());
}

ENGINE_REGISTER_TYPE(DontDestroyOnLoad, "DontDestroyOnLoad") {}

}  // namespace Quillfen::CommonTools
