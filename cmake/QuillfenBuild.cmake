# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_library(quillfen_warnings INTERFACE)
target_compile_options(quillfen_warnings INTERFACE -Wall -Wextra)

add_library(quillfen_sanitizers INTERFACE)
if(QUILLFEN_SANITIZE)
  target_compile_options(quillfen_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quillfen_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# Every source folder of a layer is globbed, so adding a file needs no CMake edit.
function(quillfen_layer_sources out_var)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND all ${found})
  endforeach()
  set(${out_var} ${all} PARENT_SCOPE)
endfunction()


# A layer is an object library: types register themselves from static initialisers in their
# own source files, which an archive would let the linker drop. Executables therefore name
# every layer they use (quillfen_link_layers), and each object file is linked exactly once.
function(quillfen_layer_library name)
  quillfen_layer_sources(sources ${ARGN})
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// This layer has no sources yet.\n")
    set(sources "${stub}")
  endif()
  add_library(${name} OBJECT ${sources})
endfunction()

# Links an executable with the object libraries of the layers it runs on.
function(quillfen_link_layers target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
