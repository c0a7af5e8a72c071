# cmake -DRUN=... -DEXPECTED=... -DOUTPUT=... [-DLINE_ENDS=CRLF] -P RunProgram.cmake [-- ARG...]
#
# Runs the command RUN (the program, after the emulator of a cross build if
# there is one) with the arguments after "--", saves its standard output in
# OUTPUT, and fails unless it exits with 0, writes nothing to standard error,
# and its standard output equals EXPECTED byte for byte: EXPECTED as it
# stands, or written in the line ends LINE_ENDS where that is given (UNIX,
# or CRLF for a Windows program). This is the one check that the program
# writes the exact report: the tests, the release and CI all run it.

set(arguments "")
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
    if(after_separator)
        list(APPEND arguments "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL "--")
        set(after_separator ON)
    endif()
endforeach()

execute_process(
    COMMAND ${RUN} ${arguments}
    OUTPUT_FILE "${OUTPUT}"
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)

if(NOT status STREQUAL "0")
    message(SEND_ERROR "exit status: ${status}, expected 0")
endif()
if(NOT errors STREQUAL "")
    message(SEND_ERROR "standard error is not empty:\n${errors}")
endif()

set(expected "${EXPECTED}")
if(LINE_ENDS)
    set(expected "${OUTPUT}.expected")
    configure_file("${EXPECTED}" "${expected}" @ONLY NEWLINE_STYLE ${LINE_ENDS})
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${expected}" RESULT_VARIABLE differs)
if(differs)
    # What differs, named by the file that holds the expectation: EXPECTED,
    # not its copy in other line ends. (file(READ) drops a carriage return
    # before a newline, so a difference in line ends alone shows in the
    # sizes only.)
    include("${CMAKE_CURRENT_LIST_DIR}/TextLines.cmake")
    file(READ "${OUTPUT}" actual)
    file(READ "${expected}" wanted)
    file(SIZE "${OUTPUT}" actual_size)
    file(SIZE "${expected}" wanted_size)
    first_difference("${wanted}" "${actual}" first)
    set(line "")
    if(first_LINE)
        set(line "; its line ${first_LINE} differs first:\n  expected: ${first_EXPECTED}\n  written:  ${first_ACTUAL}")
    endif()
    set(line_ends "")
    if(LINE_ENDS)
        set(line_ends " (in ${LINE_ENDS} line ends)")
    endif()
    message(SEND_ERROR " standard output differs from ${EXPECTED}${line_ends}: ${actual_size} bytes written, "
                       "${wanted_size} expected${line}\nThe whole output:\n${actual}")
endif()
