#pragma once

#include <curl/curl.h>

namespace engine {

// The libcurl functions the web requests use, from libcurl opened when the first request
// module starts: libcurl and the TLS, Kerberos, LDAP and SSH libraries it stands on were
// loaded and bound by every start of every program, though most runs make no request.
struct CurlLibrary {
    decltype(&::curl_global_init) curl_global_init;
    decltype(&::curl_easy_init) curl_easy_init;
    decltype(&::curl_easy_cleanup) curl_easy_cleanup;
    decltype(&::curl_easy_setopt) curl_easy_setopt;
    decltype(&::curl_easy_getinfo) curl_easy_getinfo;
    decltype(&::curl_easy_strerror) curl_easy_strerror;
    decltype(&::curl_multi_init) curl_multi_init;
    decltype(&::curl_multi_cleanup) curl_multi_cleanup;
    decltype(&::curl_multi_add_handle) curl_multi_add_handle;
    decltype(&::curl_multi_remove_handle) curl_multi_remove_handle;
    decltype(&::curl_multi_perform) curl_multi_perform;
    decltype(&::curl_multi_info_read) curl_multi_info_read;

    // The functions, libcurl opened and initialised on the first call (from any thread); throws
    // std::runtime_error saying what is missing. libcurl stays open for the rest of the process.
    static const CurlLibrary& Get();
};

}  // namespace engine
