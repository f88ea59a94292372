# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads flavour, which
# gives std::thread and std::mutex). Used by scripts/build-windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORAN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORAN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORAN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VORAN_MINGW_PREFIX}-windres)

# Libraries and headers only from the mingw sysroot and the dependency folder the build script
# prepares; programs (node, the page build) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VORAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests of the Windows programs run under Wine.
find_program(VORAN_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VORAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORAN_WINE})
endif()
