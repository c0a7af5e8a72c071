# Included by the cmake -P scripts of the tests that configure and build a
# project of their own.

# run(COMMAND...): runs COMMAND, stops with its output where it fails, and
# otherwise leaves that output (standard output and error together) in
# `output` for the caller to examine.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "${ARGN}\nfailed:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()
