# The LV2 bundle, from our own client (source/lv2) around the plug-in's shared
# code: Ondrel.so with the stereo and mono plug-ins (and the editor's UI when
# its source is present), and the Turtle the build generates from the
# parameter table, the factory presets, the version and the URI.
#   build/Ondrel_artefacts/<config>/LV2/Ondrel.lv2/

set(ONDREL_LV2_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Ondrel_artefacts/$<CONFIG>/LV2/Ondrel.lv2")

# The Turtle generator: plain C++ on the parameter table and the presets. It
# runs at build time, so a cross build runs a native build's (HostTools.cmake).
if(NOT CMAKE_CROSSCOMPILING)
    add_executable(ondrel-lv2ttl tools/lv2ttl/main.cpp source/parameters/FactoryPresets.cpp)
    target_compile_definitions(ondrel-lv2ttl PRIVATE ONDREL_LV2_URI="${ONDREL_LV2_URI}")
    target_compile_options(ondrel-lv2ttl PRIVATE -Wall -Wextra -Wshadow -Wconversion)
endif()

set(ONDREL_LV2_SOURCES
    source/lv2/Lv2Entry.cpp
    source/lv2/Lv2Plugin.cpp
    source/lv2/Lv2MessageThread.cpp
    source/lv2/Lv2Options.cpp
    source/lv2/Lv2State.cpp)
# The editor's UI (source/lv2/Lv2Ui.cpp and the files beside it named Lv2Ui*),
# when present, lives in the same library.
set(ONDREL_LV2_WITH_UI 0)
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/source/lv2/Lv2Ui.cpp")
    file(GLOB ONDREL_LV2_UI_SOURCES RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS source/lv2/Lv2Ui*.cpp)
    list(APPEND ONDREL_LV2_SOURCES ${ONDREL_LV2_UI_SOURCES})
    set(ONDREL_LV2_WITH_UI 1)
endif()

add_library(Ondrel_LV2 MODULE ${ONDREL_LV2_SOURCES})
ondrel_use_shared_code(Ondrel_LV2)
target_compile_definitions(Ondrel_LV2 PRIVATE ONDREL_LV2_URI="${ONDREL_LV2_URI}")
set_target_properties(Ondrel_LV2 PROPERTIES
    OUTPUT_NAME Ondrel
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${ONDREL_LV2_BUNDLE_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)
# Only the LV2 entry points leave the library: the framework inside stays
# private, so that it never meets another plug-in's copy in the same host.
target_link_options(Ondrel_LV2 PRIVATE LINKER:--exclude-libs,ALL LINKER:--no-undefined)

# The Turtle, written again whenever the generator or its arguments change
# (the arguments file changes only when they do).
set(ONDREL_LV2_TTL_ARGS ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
    "$<TARGET_PROPERTY:Ondrel,JUCE_COMPANY_NAME>" "$<TARGET_PROPERTY:Ondrel,JUCE_COMPANY_WEBSITE>"
    "$<TARGET_PROPERTY:Ondrel,JUCE_COMPANY_EMAIL>" ${ONDREL_LV2_WITH_UI})
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/lv2ttl-arguments.txt" CONTENT "${ONDREL_LV2_TTL_ARGS}\n")
set(ONDREL_LV2_TTL_FILES
    "${ONDREL_LV2_BUNDLE_DIR}/manifest.ttl"
    "${ONDREL_LV2_BUNDLE_DIR}/Ondrel.ttl"
    "${ONDREL_LV2_BUNDLE_DIR}/presets.ttl")
add_custom_command(OUTPUT ${ONDREL_LV2_TTL_FILES}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ONDREL_LV2_BUNDLE_DIR}"
    COMMAND ${ONDREL_RUN_ondrel-lv2ttl} "${ONDREL_LV2_BUNDLE_DIR}" ${ONDREL_LV2_TTL_ARGS}
    DEPENDS ${ONDREL_RUN_ondrel-lv2ttl_DEPENDS} "${CMAKE_BINARY_DIR}/lv2ttl-arguments.txt"
    COMMENT "Writing the LV2 bundle's Turtle"
    VERBATIM)
add_custom_target(Ondrel_LV2_Turtle DEPENDS ${ONDREL_LV2_TTL_FILES})
add_dependencies(Ondrel_LV2 Ondrel_LV2_Turtle)
