#include "framework/common/dont_destroy_on_load.h"

#include "engine/core/engine.h"
#include "engine/core/registration.h"
#include "engine/scene/scene_manager.h"

namespace Quillfen::CommonTools {

void DontDestroyOnLoad::OnCreate() {
    GetEngine().Scenes().KeepAcrossLoads(Owner());
}

ENGINE_REGISTER_TYPE(DontDestroyOnLoad, "DontDestroyOnLoad") {}

}  // namespace Quillfen::CommonTools
