/*
 * Registers two marker components by name, without fields or methods, since they hold no state.
 */
#include "framework/common/capture.h"

#include "engine/content/registration.h"

namespace Quillfen::CommonTools::Capture {

ENGINE_REGISTER_TYPE(ScreenshotTool, "ScreenshotTool") {}
ENGINE_REGISTER_TYPE(ScreenRecordingExtension, "ScreenRecordingExtension") {}

}  // namespace Quillfen::CommonTools::Capture
