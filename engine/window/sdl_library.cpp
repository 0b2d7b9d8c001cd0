#include "engine/window/sdl_library.h"

#include <string>

#include "engine/core/runtime_library.h"

namespace engine {
namespace {

SdlLibrary Load() {
    // The soname of the SDL the build found (QuillfenDependencies.cmake).
    const std::string soname = QUILLFEN_SDL_SONAME;
    void* handle = detail::OpenRuntimeLibrary(soname);
    SdlLibrary f{};
#define QUILLFEN_FIND(name) detail::FindRuntimeFunction(handle, soname, #name, f.name)
    QUILLFEN_FIND(SDL_SetHint);
    QUILLFEN_FIND(SDL_InitSubSystem);
    QUILLFEN_FIND(SDL_QuitSubSystem);
    QUILLFEN_FIND(SDL_GetError);
    QUILLFEN_FIND(SDL_GetCurrentVideoDriver);
    QUILLFEN_FIND(SDL_CreateWindow);
    QUILLFEN_FIND(SDL_DestroyWindow);
    QUILLFEN_FIND(SDL_GetWindowID);
    QUILLFEN_FIND(SDL_GetWindowSize);
    QUILLFEN_FIND(SDL_PollEvent);
    QUILLFEN_FIND(SDL_GL_SetAttribute);
    QUILLFEN_FIND(SDL_GL_CreateContext);
    QUILLFEN_FIND(SDL_GL_DeleteContext);
    QUILLFEN_FIND(SDL_GL_SetSwapInterval);
    QUILLFEN_FIND(SDL_GL_GetDrawableSize);
    QUILLFEN_FIND(SDL_GL_SwapWindow);
#undef QUILLFEN_FIND
    return f;
}

}  // namespace

const SdlLibrary& SdlLibrary::Get() {
    // A failed load throws out of the initialiser, so the next call tries again.
    static const SdlLibrary library = Load();
    return library;
}

}  // namespace engine
