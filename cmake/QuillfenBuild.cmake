# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # A source compiled with a precompiled header does not show ccache which macros and time
  # stamps it uses; without these settings ccache would compile every such source afresh.
  set(CMAKE_CXX_COMPILER_LAUNCHER
    "${CMAKE_COMMAND}" -E env "CCACHE_SLOPPINESS=pch_defines,time_macros" "${CCACHE_PROGRAM}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang also refuses a precompiled header whose headers' time stamps have changed, as they
    # may have where ccache hands one back.
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()

add_library(quillfen_warnings INTERFACE)
target_compile_options(quillfen_warnings INTERFACE -Wall -Wextra)

add_library(quillfen_sanitizers INTERFACE)
if(QUILLFEN_SANITIZE)
  target_compile_options(quillfen_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quillfen_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(QUILLFEN_SANITIZE_THREADS)
  if(QUILLFEN_SANITIZE)
    message(FATAL_ERROR "QUILLFEN_SANITIZE_THREADS and QUILLFEN_SANITIZE cannot share a build")
  endif()
  target_compile_options(quillfen_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quillfen_sanitizers INTERFACE -fsanitize=thread)
endif()
if(QUILLFEN_FUZZ)
  # Everything is compiled with the coverage libFuzzer steers by, so that one build serves the
  # fuzz targets and the test suites alike: in the programs without libFuzzer the sanitizer
  # runtime takes the coverage calls and ignores them.
  if(NOT QUILLFEN_SANITIZE)
    message(FATAL_ERROR "QUILLFEN_FUZZ needs QUILLFEN_SANITIZE: its programs link the sanitizer runtime")
  endif()
  target_compile_options(quillfen_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()

# A layer is a static library of one source folder (or a few). Types register themselves from
# static initialisers in their own source files, which a plain archive would let the linker
# drop, so layers are always linked whole: whoever links a layer gets every object of it and of
# the layers below it. A layer names the layers it stands on, and nothing else is linked into
# it, so an include that reaches up the stack fails to link (see quillfen_layer_probe).
#
#   quillfen_layer(NAME FOLDERS folder... [DEPENDS layer...] [LIBRARIES target...])
function(quillfen_layer name)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;DEPENDS;LIBRARIES" ${ARGN})
  set(sources)
  foreach(dir IN LISTS LAYER_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// This layer has no sources yet.\n")
    set(sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC quillfen_warnings quillfen_sanitizers ${LAYER_LIBRARIES})
  foreach(below IN LISTS LAYER_DEPENDS)
    target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${below}>")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUILLFEN_LAYERS ${name})
endfunction()

# Links a target with layers, whole.
function(quillfen_link_layers target)
  foreach(layer IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
  endforeach()
endfunction()

# A program of nothing but one layer and what it declares it stands on: it links only if the
# layer needs nothing above itself.
function(quillfen_layer_probes)
  get_property(layers GLOBAL PROPERTY QUILLFEN_LAYERS)
  set(main "${PROJECT_BINARY_DIR}/layer_probe_main.cpp")
  file(WRITE "${main}" "int main() { return 0; }\n")
  foreach(layer IN LISTS layers)
    add_executable(layer_probe_${layer} "${main}")
    quillfen_link_layers(layer_probe_${layer} ${layer})
    set_target_properties(layer_probe_${layer} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                          "${PROJECT_BINARY_DIR}/layer_probes")
  endforeach()
endfunction()
