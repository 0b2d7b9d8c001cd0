#pragma once

#include <memory>
#include <string>

#include "app/display.h"

namespace quillrun {

// The desktop window `quillrun play` shows the game in: the game drawn with OpenGL, the mouse,
// touches and keys fed to the engine's input (unless a screenshot is being drawn, which plays as
// headless does), and a close that flushes the player's preferences. Without a display it draws
// off screen, hidden.
std::unique_ptr<PlayDisplay> OpenWindowDisplay(engine::Engine& engine, const WindowOptions& options,
                                               std::string& error);

}  // namespace quillrun
