# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads, for std::thread and
# std::mutex). NUMBRELL_WINDOWS_DEPS names the prefix that scripts/build-windows-deps fills.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

if(NOT NUMBRELL_WINDOWS_DEPS AND DEFINED ENV{NUMBRELL_WINDOWS_DEPS})
  set(NUMBRELL_WINDOWS_DEPS $ENV{NUMBRELL_WINDOWS_DEPS})
endif()
set(NUMBRELL_WINDOWS_DEPS ${NUMBRELL_WINDOWS_DEPS} CACHE PATH "Prefix of the cross-built dependencies")
# try_compile projects see the cache of the main one only through this list.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NUMBRELL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH ${NUMBRELL_WINDOWS_DEPS} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: the programs may need no DLL but Windows' own.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Tests and the command run under Wine on this machine.
find_program(NUMBRELL_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(NUMBRELL_WINE wine64)
if(NUMBRELL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMBRELL_WINE})
endif()
