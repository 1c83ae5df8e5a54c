# Programs the build runs (the LV2's Turtle generator, the icon painter, the
# commands whose --help becomes the man pages) must run on the build machine.
# A native build runs its own targets and lists them in
# ondrel-host-tools.cmake; a cross build for Linux (scripts/build-arm64) takes
# them from that list of a native build folder (-DONDREL_HOST_TOOLS=...).
# For each tool TOOL, ONDREL_RUN_<TOOL> is the program a custom command runs
# and ONDREL_RUN_<TOOL>_DEPENDS what the command depends on.
set(ONDREL_HOST_TOOL_NAMES ondrel-lv2ttl ondrel-icons Ondrel_Standalone ondrel-render ondrel-snapshot)

if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(ONDREL_HOST_TOOLS "" CACHE FILEPATH "ondrel-host-tools.cmake of a native build folder")
    if(NOT EXISTS "${ONDREL_HOST_TOOLS}")
        message(FATAL_ERROR "A cross build runs the build machine's tools: give -DONDREL_HOST_TOOLS=<native build>/ondrel-host-tools.cmake")
    endif()
    include("${ONDREL_HOST_TOOLS}")
    foreach(tool IN LISTS ONDREL_HOST_TOOL_NAMES)
        set(ONDREL_RUN_${tool} "${ONDREL_HOST_TOOL_${tool}}")
        set(ONDREL_RUN_${tool}_DEPENDS "${ONDREL_HOST_TOOL_${tool}}")
    endforeach()
else()
    set(lines "")
    foreach(tool IN LISTS ONDREL_HOST_TOOL_NAMES)
        set(ONDREL_RUN_${tool} "$<TARGET_FILE:${tool}>")
        set(ONDREL_RUN_${tool}_DEPENDS ${tool})
        string(APPEND lines "$<$<TARGET_EXISTS:${tool}>:set(ONDREL_HOST_TOOL_${tool} \"$<TARGET_FILE:${tool}>\")\n>")
    endforeach()
    if(NOT CMAKE_CROSSCOMPILING)
        file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/ondrel-host-tools.cmake" CONTENT "${lines}")
    endif()
endif()
