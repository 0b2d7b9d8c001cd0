/*
 * Hands the authored address to the engine's URL launcher, and registers OpenUrl so that authored
 * events can call it.
 */
#include "framework/common/url_opener.h"

#include "engine/content/registration.h"
#include "engine/services/url_launcher.h"

namespace Quillfen::CommonTools::Utils {

void UrlOpener::OpenUrl() {
    engine::UrlLauncher::Of(GetEngine()).Open(url);
}

ENGINE_REGISTER_TYPE(UrlOpener, "UrlOpener") {
    type.Field("url", &UrlOpener::url).Method("OpenUrl", &UrlOpener::OpenUrl);
}

}  // namespace Quillfen::CommonTools::Utils
