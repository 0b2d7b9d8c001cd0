# Third-party libraries, all from Debian's packages (scripts/setup installs them).

find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CLI11 REQUIRED)
# Debian's Bullet CMake config names a library it does not ship: use pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(box2d REQUIRED)
find_package(CURL REQUIRED)

if(QUILLFEN_TESTS)
  find_package(GTest REQUIRED)
  # Debian builds the test server as a library with TLS and compression on: its pkg-config file
  # carries the defines that say so, and a build without them links and then crashes.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(QUILLFEN_BENCH)
  find_package(benchmark REQUIRED)
endif()
