# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# POSIX thread model, which std::thread needs).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# scripts/windows-deps.sh builds SDL2, libpng and GoogleTest for it into a prefix, by default
# build-win-deps/prefix beside this folder; FIGEDIT_WINDOWS_DEPS in the environment names
# another.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FIGEDIT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FIGEDIT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FIGEDIT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FIGEDIT_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw sysroot and the dependencies' prefix, never from
# the build machine's own /usr.
if(DEFINED ENV{FIGEDIT_WINDOWS_DEPS})
  set(FIGEDIT_WINDOWS_DEPS $ENV{FIGEDIT_WINDOWS_DEPS})
else()
  get_filename_component(FIGEDIT_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-win-deps/prefix
                         ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH ${FIGEDIT_WINDOWS_DEPS} /usr/${FIGEDIT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One program that needs no DLLs but Windows' own: the compiler's runtimes and zlib linked in.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run under wine, in a prefix of their own, when wine is there.
find_program(FIGEDIT_WINE NAMES wine)
if(FIGEDIT_WINE)
  get_filename_component(FIGEDIT_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh
                         ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FIGEDIT_WINE_RUN})
endif()
