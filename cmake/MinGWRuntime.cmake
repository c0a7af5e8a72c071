# guarded_demo_copy_mingw_runtime(TARGET)
# guarded_demo_install_mingw_runtime(TARGET DESTINATION)
#
# A MinGW executable that is not linked statically imports the compiler's
# runtime DLLs (libstdc++, libgcc and winpthread), and Windows looks for them
# first beside the .exe. The first function copies them there after each link
# of TARGET, so that it runs from the build tree, natively or under wine; the
# second installs them beside the installed TARGET. Both do nothing for a
# target that guarded_demo_link_statically linked statically, and nothing at
# all on other toolchains.

set(GUARDED_DEMO_MINGW_RUNTIME "")
if(MINGW)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
        # The compiler prints the full path of a file it would link, or the
        # bare name of one it does not have.
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" "-print-file-name=${dll}" OUTPUT_VARIABLE path
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
            file(REAL_PATH "${path}" path)
            list(APPEND GUARDED_DEMO_MINGW_RUNTIME "${path}")
        endif()
    endforeach()
    message(STATUS "guarded-demo: MinGW runtime DLLs for programs not linked statically: ${GUARDED_DEMO_MINGW_RUNTIME}")
endif()

function(guarded_demo_needs_mingw_runtime target result)
    get_target_property(static ${target} GUARDED_DEMO_LINKED_STATICALLY)
    if(GUARDED_DEMO_MINGW_RUNTIME AND NOT static)
        set(${result} ON PARENT_SCOPE)
    else()
        set(${result} OFF PARENT_SCOPE)
    endif()
endfunction()

function(guarded_demo_copy_mingw_runtime target)
    guarded_demo_needs_mingw_runtime(${target} needed)
    if(needed)
        add_custom_command(TARGET ${target} POST_BUILD COMMAND "${CMAKE_COMMAND}" -E copy_if_different
                                                               ${GUARDED_DEMO_MINGW_RUNTIME} "$<TARGET_FILE_DIR:${target}>")
    endif()
endfunction()

function(guarded_demo_install_mingw_runtime target destination)
    guarded_demo_needs_mingw_runtime(${target} needed)
    if(needed)
        install(FILES ${GUARDED_DEMO_MINGW_RUNTIME} DESTINATION "${destination}" COMPONENT program)
    endif()
endfunction()
