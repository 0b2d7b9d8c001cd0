#pragma once

#include <SDL.h>

namespace engine {

// The SDL functions the window uses, from SDL opened when the first window opens: SDL and the
// display, input and sound libraries it stands on (X11, Wayland, PulseAudio, ALSA and theirs)
// were loaded and bound by every start of the program, headless runs and tools included.
struct SdlLibrary {
    decltype(&::SDL_SetHint) SDL_SetHint;
    decltype(&::SDL_InitSubSystem) SDL_InitSubSystem;
    decltype(&::SDL_QuitSubSystem) SDL_QuitSubSystem;
    decltype(&::SDL_GetError) SDL_GetError;
    decltype(&::SDL_GetCurrentVideoDriver) SDL_GetCurrentVideoDriver;
    decltype(&::SDL_CreateWindow) SDL_CreateWindow;
    decltype(&::SDL_DestroyWindow) SDL_DestroyWindow;
    decltype(&::SDL_GetWindowID) SDL_GetWindowID;
    decltype(&::SDL_GetWindowSize) SDL_GetWindowSize;
    decltype(&::SDL_PollEvent) SDL_PollEvent;
    decltype(&::SDL_GL_SetAttribute) SDL_GL_SetAttribute;
    decltype(&::SDL_GL_CreateContext) SDL_GL_CreateContext;
    decltype(&::SDL_GL_DeleteContext) SDL_GL_DeleteContext;
    decltype(&::SDL_GL_SetSwapInterval) SDL_GL_SetSwapInterval;
    decltype(&::SDL_GL_GetDrawableSize) SDL_GL_GetDrawableSize;
    decltype(&::SDL_GL_SwapWindow) SDL_GL_SwapWindow;

    // The functions, SDL opened on the first call (from any thread); throws std::runtime_error
    // saying what is missing. SDL stays open for the rest of the process.
    static const SdlLibrary& Get();
};

}  // namespace engine
