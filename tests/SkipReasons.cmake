# Shows why tests were skipped, after ctest's own summary.
#
# ctest reports a test that exits with its SKIP_RETURN_CODE as "***Skipped"
# and lists it under "The following tests did not run", but shows what it
# printed only with -V. So each test gets in GUARDED_DEMO_SKIP_REASON_FILE
# a file of its own, into which tests/skip.sh writes the line "skipped:
# REASON" that it prints; ctest empties their folder before a run and runs
# this file as a script afterwards, which prints each line with the name of
# its test. (A script that ctest runs after the tests cannot read their
# output from Testing/Temporary/LastTest.log: ctest writes it to the end
# only after that script.)
#
# Included by a project, it defines guarded_demo_show_skip_reasons(), to be
# called after the directory's last add_test. ctest reads the commands to
# run before and after the tests from CTestCustom.cmake in the top of the
# build tree only, so this works at the top level only.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(guarded_demo_skip_reasons_script "${CMAKE_CURRENT_LIST_FILE}")
    function(guarded_demo_show_skip_reasons)
        if(NOT PROJECT_IS_TOP_LEVEL)
            return()
        endif()
        set(folder "${CMAKE_BINARY_DIR}/Testing/skip-reasons")
        get_property(tests DIRECTORY PROPERTY TESTS)
        foreach(test IN LISTS tests)
            set_property(TEST "${test}" APPEND PROPERTY ENVIRONMENT "GUARDED_DEMO_SKIP_REASON_FILE=${folder}/${test}")
        endforeach()
        file(WRITE "${CMAKE_BINARY_DIR}/CTestCustom.cmake"
             "set(CTEST_CUSTOM_PRE_TEST [[\"${CMAKE_COMMAND}\" -E rm -rf \"${folder}\"]]\n"
             "    [[\"${CMAKE_COMMAND}\" -E make_directory \"${folder}\"]])\n"
             "set(CTEST_CUSTOM_POST_TEST [[\"${CMAKE_COMMAND}\" \"-DFOLDER=${folder}\" -P "
             "\"${guarded_demo_skip_reasons_script}\"]])\n")
    endfunction()
    return()
endif()

# ---- Script mode: cmake -DFOLDER=... -P SkipReasons.cmake ----

file(GLOB skipped LIST_DIRECTORIES false RELATIVE "${FOLDER}" "${FOLDER}/*")
if(NOT skipped)
    return()
endif()
list(SORT skipped)
set(reasons "\nWhy they did not run:")
foreach(test IN LISTS skipped)
    file(READ "${FOLDER}/${test}" reason)
    string(STRIP "${reason}" reason)
    string(APPEND reasons "\n\t${test}: ${reason}")
endforeach()
# On standard output, where ctest writes its summary.
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${reasons}")
