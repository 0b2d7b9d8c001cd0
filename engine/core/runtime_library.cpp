#include "engine/core/runtime_library.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <stdexcept>

namespace engine::detail {

void* OpenRuntimeLibrary(const std::string& soname) {
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw std::runtime_error(
            fmt::format("{} cannot be loaded: {}", soname, why ? why : "no reason given"));
    }
    return handle;
}

void* FindRuntimeFunction(void* library, const std::string& soname, const char* name) {
    void* symbol = dlsym(library, name);
    if (!symbol) throw std::runtime_error(fmt::format("{} has no function {}", soname, name));
    return symbol;
}

}  // namespace engine::detail
