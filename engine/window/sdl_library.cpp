/*
 * Finds the SDL functions the engine uses in a library loaded at run time and keeps them in one
 * shared table. SdlLibrary::Get runs Load on its first call and returns the same table afterwards.
 */
#include "engine/window/sdl_library.h"

#include "engine/core/runtime_library.h"

namespace engine {
namespace {

SdlLibrary Load() {
    // The soname of the SDL the build found (QuillfenDependencies.cmake).
    const detail::RuntimeLibrary library(QUILLFEN_SDL_SONAME);
    // The braces value-initialise the table before the lookups fill it in.
    SdlLibrary f{};
    QUILLFEN_FIND_FUNCTION(library, f, SDL_SetHint);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_InitSubSystem);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_QuitSubSystem);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GetError);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GetCurrentVideoDriver);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_CreateWindow);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_DestroyWindow);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GetWindowID);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GetWindowSize);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_PollEvent);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GL_SetAttribute);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GL_CreateContext);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GL_DeleteContext);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GL_SetSwapInterval);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GL_GetDrawableSize);
    QUILLFEN_FIND_FUNCTION(library, f, SDL_GL_SwapWindow);
    return f;
}

}  // namespace

// The static local is initialised once, even if several threads call at the same time, and the
// returned reference stays valid until static objects are destroyed at exit.
const SdlLibrary& SdlLibrary::Get() {
    // A failed load throws out of the initialiser, so the next call tries again.
    static const SdlLibrary library = Load();
    return library;
}

}  // namespace engine
