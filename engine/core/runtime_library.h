#pragma once

#include <string>

namespace engine::detail {

// A system library opened by its file name (its soname, "libcurl.so.4") when a service first
// needs it rather than linked into every program: the library and all it stands on load only
// in the runs that use them. Throws std::runtime_error saying what is missing.
void* OpenRuntimeLibrary(const std::string& soname);
void* FindRuntimeFunction(void* library, const std::string& soname, const char* name);

// The function `name` of an opened library, as the pointer type of the function declared for it.
template <class Function>
void FindRuntimeFunction(void* library, const std::string& soname, const char* name,
                         Function& into) {
    into = reinterpret_cast<Function>(FindRuntimeFunction(library, soname, name));
}

}  // namespace engine::detail
