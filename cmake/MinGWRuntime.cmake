# guarded_demo_copy_mingw_runtime(TARGET)
#
# A MinGW executable that is not linked statically imports the compiler's
# runtime DLLs (libstdc++, libgcc and winpthread), and Windows looks for them
# first beside the .exe. This copies them there after each link, so that the
# program and its tests run from the build tree, natively or under wine, and
# it installs them beside the installed program. Elsewhere it does nothing.

if(MINGW AND NOT GUARDED_DEMO_STATIC)
    set(GUARDED_DEMO_MINGW_RUNTIME "")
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
    message(STATUS "guarded-demo: MinGW runtime DLLs copied beside the programs: ${GUARDED_DEMO_MINGW_RUNTIME}")
endif()

function(guarded_demo_copy_mingw_runtime target)
    if(GUARDED_DEMO_MINGW_RUNTIME)
        add_custom_command(TARGET ${target} POST_BUILD COMMAND "${CMAKE_COMMAND}" -E copy_if_different
                                                               ${GUARDED_DEMO_MINGW_RUNTIME} "$<TARGET_FILE_DIR:${target}>")
    endif()
endfunction()
