# The libraries of a Windows build, as the same target names the Linux build gets from
# pkg-config and find_package. scripts/build-windows.sh prepares VORAN_WINDOWS_DEPS:
#   include/httplib.h   cpp-httplib's header-only form (Debian's source package; the binary
#                       package only ships a header split for its shared library)
#   include/nlohmann/   nlohmann-json's headers (header-only, copied so that the build never
#                       adds the build machine's /usr/include to a Windows compile)
# GoogleTest is built from Debian's sources in /usr/src/googletest.
set(VORAN_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Prepared Windows dependencies")
if(NOT EXISTS ${VORAN_WINDOWS_DEPS}/include/httplib.h)
  message(FATAL_ERROR "${VORAN_WINDOWS_DEPS}/include/httplib.h is missing: build with scripts/build-windows.sh")
endif()

# Windows 10 and later: the APIs the core's platform layer uses (BCryptGenRandom, GetTickCount64,
# WSAPoll, inet_ntop).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
set_target_properties(PkgConfig::HTTPLIB PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VORAN_WINDOWS_DEPS}/include
  INTERFACE_LINK_LIBRARIES "ws2_32;mswsock")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VORAN_WINDOWS_DEPS}/include)

# Programs link the C++ runtime in, so a built .exe runs (and runs under Wine) without the
# compiler's DLLs beside it.
add_link_options(-static -static-libgcc -static-libstdc++)

if(BUILD_TESTING)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its CMake project also names its libraries GTest::gtest, GTest::gmock and GTest::gtest_main.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
