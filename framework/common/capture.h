#pragma once

#include "engine/core/component.h"

namespace Quillfen::CommonTools::Capture {

// Markers for the capture tools of the authoring side (screenshots, screen recordings of a
// level for the store pages). They do nothing while the game runs.
class ScreenshotTool : public engine::Component {};
class ScreenRecordingExtension : public engine::Component {};

}  // namespace Quillfen::CommonTools::Capture
