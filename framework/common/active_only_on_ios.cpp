/*
 * Asks for the running platform at every enabling, so on other platforms an object that is
 * switched on again is switched off again; nothing here reactivates it.
 */
#include "framework/common/active_only_on_ios.h"

#include "engine/content/registration.h"
#include "engine/core/scene_object.h"
#include "engine/services/platform.h"

namespace Quillfen::CommonTools::Utils {

void ActiveOnlyOnIOS::OnEnable() {
    const engine::Platform platform = engine::RunningPlatform::Of(GetEngine());
    if (platform != engine::Platform::IOS && platform != engine::Platform::MacOS)
        Owner().SetActive(false);
}

ENGINE_REGISTER_TYPE(ActiveOnlyOnIOS, "ActiveOnlyOnIOS") {}

}  // namespace Quillfen::CommonTools::Utils
