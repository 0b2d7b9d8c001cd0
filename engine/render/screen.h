#pragma once

namespace engine {

class EngineCore;

// The size in pixels of what the game is drawn into: the window's drawable area, or, headless,
// the size a window would have (1280 × 720). Each engine has its own; the window sets it when it
// opens and whenever it is resized, and the user interface lays itself out to it.
struct ScreenSize {
    int width = 1280;
    int height = 720;
};

class Screen {
public:
    // The running engine's screen (EngineCore::Current).
    static int Width();
    static int Height();

    static ScreenSize Of(EngineCore& engine);
    // Sizes below one pixel are taken as one.
    static void SetSize(EngineCore& engine, int width, int height);
};

}  // namespace engine
