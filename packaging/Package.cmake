# The Debian package: `cpack -G DEB` in the build folder (scripts/package)
# packs what the install rules install, under /usr. The maker, the web site and
# the version are the plug-in's own (Install.cmake reads the maker's).

set(CPACK_PACKAGE_NAME ondrel)
set(CPACK_PACKAGE_VENDOR "${maker}")
set(CPACK_PACKAGE_CONTACT "${maker} <${maker_email}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${website}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vocal channel strip plug-in (LV2, VST3, standalone)")
# Lines of at most 80 characters, as Debian shows them.
set(CPACK_PACKAGE_DESCRIPTION [[
Ondrel runs a fixed vocal chain on one track: input gain, a tone section
(high-pass, low-pass, low shelf, mid peak, high shelf, air shelf),
compression, a de-esser and saturation, stereo width and reverb, then output
gain. Each section switches with a short crossfade; nothing adds latency.

This package holds the LV2 and VST3 plug-ins, the standalone application
(ondrel), the offline renderer (ondrel-render) and the editor snapshot tool
(ondrel-snapshot).]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack names the build machine's architecture; a cross build's is its target's.
if(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg-architecture -t "${CMAKE_LIBRARY_ARCHITECTURE}" -qDEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries are found from the binaries; the X11 libraries the
# framework opens at run time are not, so they are named here (the first two
# it cannot run without, the others it uses when present).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2")

include(CPack)
