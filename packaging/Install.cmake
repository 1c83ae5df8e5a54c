# What `cmake --install` puts under the prefix, and so what the per-user
# script and the Debian package install: the plug-in bundles in the folders
# hosts search, the commands, the Standalone's desktop entry, icons and man
# pages, and the documents.
include(GNUInstallDirs)

# The plug-in folders every host searches under /usr and /usr/local: not the
# multiarch library folder GNUInstallDirs would pick on Debian.
set(ONDREL_INSTALL_LV2DIR lib/lv2)
set(ONDREL_INSTALL_VST3DIR lib/vst3)
set(ONDREL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/ondrel)
set(ONDREL_INSTALL_ICONDIR ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

set(generated "${CMAKE_CURRENT_BINARY_DIR}/packaging")

# The maker as the plug-in names itself to hosts.
get_target_property(maker Ondrel JUCE_COMPANY_NAME)
get_target_property(maker_email Ondrel JUCE_COMPANY_EMAIL)
get_target_property(website Ondrel JUCE_COMPANY_WEBSITE)
configure_file(packaging/copyright.in "${generated}/copyright" @ONLY)

# Icons from the maker's logo as the panel draws it, in the sizes desktops ask for.
set(icon_sizes 16 24 32 48 64 128 256)
set(icon_files "${generated}/icons/scalable/apps/ondrel.svg")
foreach(size IN LISTS icon_sizes)
    list(APPEND icon_files "${generated}/icons/${size}x${size}/apps/ondrel.png")
endforeach()
add_custom_command(OUTPUT ${icon_files}
    COMMAND ${ONDREL_RUN_ondrel-icons} "${generated}/icons" ondrel ${icon_sizes}
    DEPENDS ${ONDREL_RUN_ondrel-icons_DEPENDS}
    COMMENT "Drawing the application icons"
    VERBATIM)

# Man pages made from each command's --help and --version, so that they
# cannot drift from the options the commands really take; compressed as
# Debian keeps them. (A cross build asks the build machine's commands.)
set(man_pages)
function(ondrel_man_page command executable_target description)
    set(page "${generated}/man/${command}.1.gz")
    add_custom_command(OUTPUT "${page}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}/man"
        COMMAND "${HELP2MAN}" --no-info --section=1 "--name=${description}"
                "--output=${generated}/man/${command}.1" "${ONDREL_RUN_${executable_target}}"
        COMMAND "${GZIP}" -9nf "${generated}/man/${command}.1"
        DEPENDS ${ONDREL_RUN_${executable_target}_DEPENDS}
        COMMENT "Writing the man page of ${command}"
        VERBATIM)
    set(man_pages ${man_pages} "${page}" PARENT_SCOPE)
endfunction()
ondrel_man_page(ondrel Ondrel_Standalone "the Ondrel vocal channel strip as an application")
ondrel_man_page(ondrel-render ondrel-render "run audio files through the Ondrel vocal channel strip")
ondrel_man_page(ondrel-snapshot ondrel-snapshot "paint the Ondrel editor into a PNG file")

set(changelog "${generated}/changelog.gz")
add_custom_command(OUTPUT "${changelog}"
    COMMAND "${GZIP}" -9nc "${PROJECT_SOURCE_DIR}/CHANGELOG" > "${changelog}"
    DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG"
    VERBATIM)

# Everything the install rules below take from the build; scripts/install
# and scripts/package build this target, and installing (the package too)
# need not build the tests and benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(ondrel-installables ALL DEPENDS ${icon_files} ${man_pages} "${changelog}")
add_dependencies(ondrel-installables Ondrel_VST3 Ondrel_LV2 Ondrel_Standalone ondrel-render ondrel-snapshot)

# The bundle's own files by name: a build folder that once held another
# build's LV2 may keep files the bundle no longer has.
install(PROGRAMS "$<TARGET_FILE:Ondrel_LV2>" DESTINATION ${ONDREL_INSTALL_LV2DIR}/Ondrel.lv2)
install(FILES ${ONDREL_LV2_TTL_FILES} DESTINATION ${ONDREL_INSTALL_LV2DIR}/Ondrel.lv2)
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Ondrel_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>" DESTINATION ${ONDREL_INSTALL_VST3DIR})
install(PROGRAMS "$<TARGET_FILE:Ondrel_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ondrel)
install(PROGRAMS "$<TARGET_FILE:ondrel-render>" "$<TARGET_FILE:ondrel-snapshot>" DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES packaging/ondrel.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(DIRECTORY "${generated}/icons/" DESTINATION ${ONDREL_INSTALL_ICONDIR})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE "${changelog}" DESTINATION ${ONDREL_INSTALL_DOCDIR})
# The files the README links to (its pictures), beside it in the same
# relative places, so that the installed README shows them.
file(READ README.md readme)
# (Matched without the link's "]": square brackets would split a CMake list.)
string(REGEX MATCHALL "\\(docs/[^)#]+\\)" readme_links "${readme}")
list(REMOVE_DUPLICATES readme_links)
foreach(link IN LISTS readme_links)
    string(REGEX REPLACE "^\\((.*)\\)$" "\\1" linked "${link}")
    get_filename_component(linked_dir "${linked}" DIRECTORY)
    install(FILES "${linked}" DESTINATION "${ONDREL_INSTALL_DOCDIR}/${linked_dir}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md)
install(FILES "${generated}/copyright" DESTINATION ${ONDREL_INSTALL_DOCDIR})

# `--strip` (and the package) strip the binaries as Debian does: no symbols
# beyond those a loader needs, no compiler notes.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        file(GLOB_RECURSE libraries
            \"\${root}/${ONDREL_INSTALL_LV2DIR}/Ondrel.lv2/*.so\"
            \"\${root}/${ONDREL_INSTALL_VST3DIR}/Ondrel.vst3/*.so\")
        foreach(binary \${libraries})
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
                                    \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
        foreach(command ondrel ondrel-render ondrel-snapshot)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                    \"\${root}/${CMAKE_INSTALL_BINDIR}/\${command}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")
