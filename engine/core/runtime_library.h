#pragma once

#include <string>

namespace engine::detail {

// A system library opened by its file name (its soname, "libcurl.so.4") when a service first
// needs it rather than linked into every program: the library and all it stands on load only
// in the runs that use them. It stays open for the rest of the process.
class RuntimeLibrary {
public:
    // Throws std::runtime_error saying why the library cannot be loaded.
    explicit RuntimeLibrary(std::string soname);

    // The function `name`, as the pointer type of the function declared for it; throws
    // std::runtime_error when the library has none.
    template <class Function>
    void Find(const char* name, Function& into) const {
        into = reinterpret_cast<Function>(Find(name));
    }

private:
    void* Find(const char* name) const;

    std::string soname_;
    void* handle_;
};

}  // namespace engine::detail

// Fills `table.name` with the function of that name from `library`.
#define QUILLFEN_FIND_FUNCTION(library, table, name) (library).Find(#name, (table).name)
