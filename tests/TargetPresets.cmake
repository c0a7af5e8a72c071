# cmake -DSOURCE=DIR -DOUTPUT=FILE -P TargetPresets.cmake
#
# cmake/presets/targets.json, which CMakePresets.json includes, is what
# tools/TargetPresets.cmake makes of cmake/targets.txt today: written
# anew to OUTPUT, it must be the same bytes.

execute_process(COMMAND "${CMAKE_COMMAND}" -P "${SOURCE}/tools/TargetPresets.cmake" "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tools/TargetPresets.cmake failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${SOURCE}/cmake/presets/targets.json"
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "cmake/presets/targets.json is not what cmake/targets.txt makes: run "
                        "cmake -P tools/TargetPresets.cmake, and commit what it writes")
endif()
message(STATUS "cmake/presets/targets.json: what tools/TargetPresets.cmake makes of cmake/targets.txt")
