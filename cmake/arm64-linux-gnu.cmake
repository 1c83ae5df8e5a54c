# Debian arm64 (64-bit ARM: Raspberry Pi OS 64-bit, Zynthian and other Debian
# arm64 systems) from an x86-64 Debian machine, with Debian's own cross
# toolchain (crossbuild-essential-arm64) and the libraries' :arm64 multiarch
# packages. Used by scripts/build-arm64:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-linux-gnu.cmake \
#         -DONDREL_HOST_TOOLS=<native build>/ondrel-host-tools.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ONDREL_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ONDREL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ONDREL_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ONDREL_TRIPLET})

# The same arithmetic as on x86-64: GCC fuses a * b + c into one multiply-add
# with a single rounding wherever the processor has one, and every ARM64 has.
# The framework's step snapping then lands a value such as 0 dB at -1.07e-6 dB
# (a preset's 2 dB at 1.9999995 dB), so that states and presets saved on ARM
# differ from x86-64's and the sound follows. Without fusing, the two builds
# round alike and differ only where the C libraries' maths functions do.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

# Multiarch: the arm64 libraries live beside the build machine's under /usr
# (/usr/lib/aarch64-linux-gnu), the headers are shared. Programs (juceaide,
# pkg-config, help2man) are the build machine's; Debian's JUCE CMake config
# lives in the build machine's multiarch folder, so packages may be either.
set(CMAKE_FIND_ROOT_PATH /usr/${ONDREL_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${ONDREL_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 programs (tests, test host, renderer) run here under qemu. With
# libc6:arm64 installed its loader is at the path the binaries name, and it
# finds the arm64 libraries in their multiarch folders.
find_program(ONDREL_QEMU qemu-aarch64-static qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
if(ONDREL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${ONDREL_QEMU}")
endif()
