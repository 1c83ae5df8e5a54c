# The path a test or the test host starts a built program by (the renderer).
# In a cross build whose programs run here under an emulator (qemu for the
# arm64 build), the system cannot start a foreign binary by itself: the path is
# then a launcher script that runs the program through the emulator. (The
# Windows build runs its tests under Wine, which starts Windows programs.)
#   ondrel_started_program(VAR TARGET)
function(ondrel_started_program var target)
    if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
        set(launcher "${CMAKE_BINARY_DIR}/launchers/${target}")
        get_property(made GLOBAL PROPERTY ONDREL_LAUNCHER_${target})
        if(NOT made)
            file(GENERATE OUTPUT "${launcher}"
                CONTENT "#!/bin/sh\nexec \"${CMAKE_CROSSCOMPILING_EMULATOR}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
                FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
            set_property(GLOBAL PROPERTY ONDREL_LAUNCHER_${target} TRUE)
        endif()
        set(${var} "${launcher}" PARENT_SCOPE)
    else()
        set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    endif()
endfunction()
