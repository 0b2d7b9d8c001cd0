/*
 * Opens a shared library with dlopen on construction and looks functions up in its handle with
 * dlsym, turning either failure into a std::runtime_error that names the library.
 */
#include "engine/core/runtime_library.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <stdexcept>
#include <utility>

namespace engine::detail {

// soname_ is declared before handle_, so it is already filled when dlopen reads it.
RuntimeLibrary::RuntimeLibrary(std::string soname)
    : soname_(std::move(soname)), handle_(dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char* why = dlerror();
        throw std::runtime_error(
            fmt::format("{} cannot be loaded: {}", soname_, why ? why : "no reason given"));
    }
}

void* RuntimeLibrary::Find(const char* name) const {
    void* symbol = dlsym(handle_, name);
    if (!symbol) throw std::runtime_error(fmt::format("{} has no function {}", soname_, name));
    return symbol;
}

}  // namespace engine::detail
