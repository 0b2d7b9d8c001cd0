#pragma once

#include <memory>
#include <string>

#include "engine/window/gl_render_backend.h"

struct SDL_Window;

namespace engine {

class EngineCore;
class Texture2D;
class WindowInput;

struct WindowSettings {
    std::string title = "Quillfen Runner";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    // Drawn into but never shown: render tests, and screenshots where there is no screen.
    bool hidden = false;
    // SDL's video driver ("offscreen" draws with no display at all); empty: SDL's choice.
    std::string driver;
};

// A desktop window with an OpenGL 3.3 core context and the back end that draws into it, over
// SDL2. With no display SDL draws off screen (its offscreen driver, on Mesa's software
// renderer), so the same window serves tests and screenshots on machines without a screen.
class Window {
public:
    // Null, with `error` saying why, when no window or no OpenGL 3.3 context can be made.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands the renderer of `engine` the window's back end and the drawable's size to the
    // engine's Screen; Detach takes them back (before either goes).
    void Attach(EngineCore& engine);
    void Detach(EngineCore& engine);
    // Where the mouse, touches and keys go (not owned; null: nowhere).
    void SetInput(WindowInput* input) { input_ = input; }

    // Takes the events that reached the window: device events to the input, a resize to the
    // attached engine's Screen, and a close request, which CloseRequested tells from then on.
    void PollEvents();
    bool CloseRequested() const { return closeRequested_; }

    // Shows the frame drawn.
    void Present();
    // The frame drawn and not yet presented, into a texture of the drawable's size.
    void ReadPixels(Texture2D& into) const;

    int DrawableWidth() const { return drawable_[0]; }
    int DrawableHeight() const { return drawable_[1]; }
    // SDL's video driver: "x11", "wayland", "offscreen", ...
    std::string DriverName() const;
    GlRenderBackend& Backend() { return *backend_; }

private:
    Window() = default;
    void UpdateSizes();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderBackend> backend_;
    EngineCore* engine_ = nullptr;
    WindowInput* input_ = nullptr;
    int size_[2] = {0, 0};
    int drawable_[2] = {0, 0};
    bool closeRequested_ = false;
};

}  // namespace engine
