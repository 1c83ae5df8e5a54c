# Windows x64 from Linux with Debian's mingw-w64 (POSIX thread model: the
# framework needs std::thread and std::mutex). Used by scripts/build-windows:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x64-mingw.cmake \
#         -DONDREL_WINDOWS_DEPS=<prefix of the cross-built codec libraries> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(ONDREL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ONDREL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDREL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDREL_MINGW}-windres)

# Libraries and headers only from the Windows roots: mingw's own, and the
# prefix holding the codec libraries built from Debian's sources. Programs
# (juceaide, pkg-config) are the build machine's; packages may be either
# (Debian's JUCE CMake config lives on the build machine's side).
set(CMAKE_FIND_ROOT_PATH /usr/${ONDREL_MINGW})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONDREL_WINDOWS_DEPS)
if(ONDREL_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH "${ONDREL_WINDOWS_DEPS}")
    set(ENV{PKG_CONFIG_LIBDIR} "${ONDREL_WINDOWS_DEPS}/lib/pkgconfig:/usr/${ONDREL_MINGW}/lib/pkgconfig")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/${ONDREL_MINGW}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Statically linked: the binaries import Windows' own DLLs only (no libstdc++,
# libgcc or winpthread DLL to ship). No time stamp in the PE headers, so the
# same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Wine runs the built programs on this machine (tests, the renderer).
find_program(ONDREL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ONDREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${ONDREL_WINE}")
endif()
