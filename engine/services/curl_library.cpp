/*
 * Fills a table of libcurl function pointers by looking each name up in a library opened at run
 * time, then starts libcurl through that table. Get keeps the table in a function-local static, so
 * threads that race on the first call wait for one load and then share the same constant table.
 */
#include "engine/services/curl_library.h"

#include <stdexcept>
#include <string>

#include "engine/core/runtime_library.h"

namespace engine {
namespace {

CurlLibrary Load() {
    // The soname of the libcurl the build found (QuillfenDependencies.cmake).
    const detail::RuntimeLibrary library(QUILLFEN_CURL_SONAME);
    CurlLibrary f{};
    QUILLFEN_FIND_FUNCTION(library, f, curl_global_init);
    QUILLFEN_FIND_FUNCTION(library, f, curl_easy_init);
    QUILLFEN_FIND_FUNCTION(library, f, curl_easy_cleanup);
    QUILLFEN_FIND_FUNCTION(library, f, curl_easy_setopt);
    QUILLFEN_FIND_FUNCTION(library, f, curl_easy_getinfo);
    QUILLFEN_FIND_FUNCTION(library, f, curl_easy_strerror);
    QUILLFEN_FIND_FUNCTION(library, f, curl_multi_init);
    QUILLFEN_FIND_FUNCTION(library, f, curl_multi_cleanup);
    QUILLFEN_FIND_FUNCTION(library, f, curl_multi_add_handle);
    QUILLFEN_FIND_FUNCTION(library, f, curl_multi_remove_handle);
    QUILLFEN_FIND_FUNCTION(library, f, curl_multi_perform);
    QUILLFEN_FIND_FUNCTION(library, f, curl_multi_info_read);
    // Comes after the lookups because it calls through the table, and before the table is returned
    // because libcurl must be initialised before its other functions are used.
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
