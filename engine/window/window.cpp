/*
 * Opens a desktop window with an OpenGL context and a render back end, ties them to an engine, and
 * feeds them events until teardown. Open builds in a fixed order, SDL library, video subsystem,
 * window, context, back end, and the destructor undoes the same chain backwards. The window's size
 * in points and the drawable's size in pixels are cached together, since input needs both to scale
 * positions while Screen needs the second. Polling refreshes them on a resize, and a close request
 * only sets a flag that the owner has to read.
 */
#include "engine/window/window.h"

#include <stdexcept>

#include "engine/core/engine_core.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/window/sdl_library.h"
#include "engine/window/window_input.h"

namespace engine {
namespace {

// SDL, loaded when the first window opens.
const SdlLibrary& Sdl() {
    return SdlLibrary::Get();
}

// SDL keeps these values until they are set again and reads them when a window and its context are
// created. So they must come before SDL_CreateWindow, and a plain retry has to write the zeros
// explicitly to undo the earlier request for 4 samples.
void AskForContext(bool multisample) {
    Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    Sdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Sdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Sdl().SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    Sdl().SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // SdlLibrary::Get throws when something is missing; caught here, the failure becomes a null
    // result and a message like the other failures below.
    try {
        Sdl();
    } catch (const std::runtime_error& failed) {
        error = std::string("no video: ") + failed.what();
        return nullptr;
    }
    // Touches come as touch events and the mouse as mouse events, never one made of the other.
    Sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Sdl().SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The video driver is chosen while the subsystem starts, so this hint has no effect after
    // SDL_InitSubSystem.
    if (!settings.driver.empty()) Sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, settings.driver.c_str());
    if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + Sdl().SDL_GetError();
        return nullptr;
    }
    // Made only once the subsystem is running, because the destructor quits it: from here on each
    // early return balances the successful init.
    std::unique_ptr<Window> window(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Smoother edges where the driver offers them; a plain context otherwise.
    for (bool multisample : {true, false}) {
        AskForContext(multisample);
        window->window_ =
            Sdl().SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
        if (!window->window_) continue;
        window->context_ = Sdl().SDL_GL_CreateContext(window->window_);
        if (window->context_) break;
        // The window goes too, not only the context attempt: its pixel format was settled at
        // creation with the multisample request. Clearing the pointer keeps the destructor from
        // destroying it a second time if the retry fails.
        Sdl().SDL_DestroyWindow(window->window_);
        window->window_ = nullptr;
    }
    if (!window->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + Sdl().SDL_GetError();
        return nullptr;  // the destructor quits the video subsystem
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made current.
    Sdl().SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    try {
        window->backend_ = std::make_unique<GlRenderBackend>();
    } catch (const std::exception& failed) {
        error = failed.what();
        return nullptr;
    }
    window->UpdateSizes();
    return window;
}

// Also runs on a half-opened window, hence the checks on the context and the window.
Window::~Window() {
    backend_.reset();  // its GL objects go while the context is there
    if (context_) Sdl().SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) Sdl().SDL_DestroyWindow(window_);
    Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Attach(EngineCore& engine) {
    engine_ = &engine;
    Renderer::Of(engine).SetBackend(backend_.get());
    // Sent at once, since the sizes were read before this engine was attached and a resize might
    // not follow.
    Screen::SetSize(engine, drawable_[0], drawable_[1]);
}

void Window::Detach(EngineCore& engine) {
    Renderer& renderer = Renderer::Of(engine);
    // Another window may have attached its own back end since; that one is left in place.
    if (renderer.Backend() == backend_.get()) renderer.SetBackend(nullptr);
    if (engine_ == &engine) engine_ = nullptr;
}

void Window::UpdateSizes() {
    Sdl().SDL_GetWindowSize(window_, &size_[0], &size_[1]);
    // On a high-DPI display the two differ: a window of 1280 by 720 points can have a drawable of
    // 2560 by 1440 pixels.
    Sdl().SDL_GL_GetDrawableSize(window_, &drawable_[0], &drawable_[1]);
    if (engine_) Screen::SetSize(*engine_, drawable_[0], drawable_[1]);
}

void Window::PollEvents() {
    const Uint32 id = Sdl().SDL_GetWindowID(window_);
    SDL_Event event;
    // Drains the whole queue in order, so input that follows a resize in the same call is already
    // scaled with the new sizes.
    while (Sdl().SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            closeRequested_ = true;
        } else if (event.type == SDL_WINDOWEVENT) {
            if (event.window.windowID != id) continue;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closeRequested_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (input_) input_->ReleaseAll();
                    break;
                default:
                    break;
            }
        } else if (input_) {
            input_->Handle(event, size_, drawable_);
        }
    }
}

void Window::Present() {
    Sdl().SDL_GL_SwapWindow(window_);
}

void Window::ReadPixels(Texture2D& into) const {
    backend_->ReadPixels(drawable_[0], drawable_[1], into);
}

std::string Window::DriverName() const {
    // Null when no video driver is initialised, and a std::string must not be built from null.
    const char* driver = Sdl().SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

}  // namespace engine
