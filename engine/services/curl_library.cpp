#include "engine/services/curl_library.h"

#include <stdexcept>
#include <string>

#include "engine/core/runtime_library.h"

namespace engine {
namespace {

CurlLibrary Load() {
    // The soname of the libcurl the build found (QuillfenDependencies.cmake).
    const std::string soname = QUILLFEN_CURL_SONAME;
    void* handle = detail::OpenRuntimeLibrary(soname);
    CurlLibrary f{};
#define QUILLFEN_FIND(name) detail::FindRuntimeFunction(handle, soname, #name, f.name)
    QUILLFEN_FIND(curl_global_init);
    QUILLFEN_FIND(curl_easy_init);
    QUILLFEN_FIND(curl_easy_cleanup);
    QUILLFEN_FIND(curl_easy_setopt);
    QUILLFEN_FIND(curl_easy_getinfo);
    QUILLFEN_FIND(curl_easy_strerror);
    QUILLFEN_FIND(curl_multi_init);
    QUILLFEN_FIND(curl_multi_cleanup);
    QUILLFEN_FIND(curl_multi_add_handle);
    QUILLFEN_FIND(curl_multi_remove_handle);
    QUILLFEN_FIND(curl_multi_perform);
    QUILLFEN_FIND(curl_multi_info_read);
#undef QUILLFEN_FIND
    if (const CURLcode code = f.curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
        throw std::runtime_error(std::string("libcurl cannot start: ") +
                                 f.curl_easy_strerror(code));
    return f;
}

}  // namespace

const CurlLibrary& CurlLibrary::Get() {
    // A failed load throws out of the initialiser, so the next call tries again.
    static const CurlLibrary library = Load();
    return library;
}

}  // namespace engine
