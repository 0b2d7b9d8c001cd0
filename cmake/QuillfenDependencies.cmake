# Third-party libraries, all from Debian's packages (scripts/setup installs them).

find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CLI11 REQUIRED)
# Debian's Bullet CMake config names a library it does not ship: use pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(box2d REQUIRED)
# The encrypted preference store; video clips (FFmpeg's headers need extern "C" around them,
# and its libraries are opened at run time, by the major versions of these headers).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(FFMPEG REQUIRED libavformat>=59 libavcodec>=59 libswscale>=6 libavutil>=57)
# The soname of a shared library's file ("libcurl.so.4" of libcurl.so.4.8.0): what a program
# that opens the library when it first needs it, rather than linking it, asks the loader for.
function(quillfen_soname out library)
  file(REAL_PATH "${library}" real)
  get_filename_component(name "${real}" NAME)
  string(REGEX MATCH "^.*\\.so\\.[0-9]+" soname "${name}")
  if(NOT soname)
    message(FATAL_ERROR "no soname in the name of the library ${real}")
  endif()
  set(${out} "${soname}" PARENT_SCOPE)
endfunction()

# Web requests, over libcurl opened at run time (curl_library.cpp).
find_package(CURL REQUIRED)
quillfen_soname(QUILLFEN_CURL_SONAME "${CURL_LIBRARY}")
# Tweens: header-only, without CMake or pkg-config files; its headers miss <cstdint>.
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(quillfen_tweeny INTERFACE IMPORTED)
target_include_directories(quillfen_tweeny INTERFACE "${TWEENY_INCLUDE_DIR}")
target_compile_options(quillfen_tweeny INTERFACE -include cstdint)
# Debian's libstb is a compiled library holding the implementations: link it and define no
# STB_*_IMPLEMENTATION.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# The window and its OpenGL context; only the window layer and what links it see these.
find_package(SDL2 REQUIRED)
# SDL is opened at run time, when the first window opens (sdl_library.cpp).
get_target_property(QUILLFEN_SDL_FILE SDL2::SDL2 IMPORTED_LOCATION)
quillfen_soname(QUILLFEN_SDL_SONAME "${QUILLFEN_SDL_FILE}")
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Recast and Detour ship neither CMake nor pkg-config files: found by hand, as one target.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(quillfen_recast INTERFACE IMPORTED)
target_include_directories(quillfen_recast INTERFACE "${RECAST_INCLUDE_DIR}")
target_link_libraries(quillfen_recast
  INTERFACE "${DETOUR_CROWD_LIBRARY}" "${DETOUR_LIBRARY}" "${RECAST_LIBRARY}")

# glTF models: the parser is compiled from its header into the render layer, so that the
# sanitizers and the fuzzer see inside it; Debian's compiled tinygltf library is not used.
find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
add_library(quillfen_tinygltf INTERFACE IMPORTED)
target_include_directories(quillfen_tinygltf SYSTEM INTERFACE "${TINYGLTF_INCLUDE_DIR}")

if(QUILLFEN_TESTS)
  find_package(GTest REQUIRED)
  # Debian builds the test server as a library with TLS and compression on: its pkg-config file
  # carries the defines that say so, and a build without them links and then crashes.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(QUILLFEN_BENCH)
  find_package(benchmark REQUIRED)
endif()
