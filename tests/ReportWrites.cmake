# include(ReportWrites.cmake), then report_writes(FILE PREFIX)
#
# The writes in which the program sends the report FILE holds (the
# fixture, tests/expected-output.txt, in whichever line ends) to a pipe.
# Every line end the program writes is std::endl, which flushes, but the
# newline after each header, which is part of the header's literal: so
# each report arrives in one write, and the blank line after it in one of
# its own. The one reader of that rule: the tests take the sizes of the
# writes from here, and the start-up floor (benchmarks/FloorText.cmake)
# their text, so that a changed report needs only the fixture changed.
#
# Sets PREFIX_COUNT, the number of writes; PREFIX_1 to PREFIX_<COUNT>,
# the text of each; and PREFIX_SIZES, their sizes in bytes, a list. A FILE
# that is not reports of one or more lines, one blank line between each
# two, stops in one line that says so.

include("${CMAKE_CURRENT_LIST_DIR}/TextLines.cmake")

function(report_writes file prefix)
    file(READ "${file}" rest)
    set(count 0)
    set(sizes "")
    set(report "")
    set(line_number 0)
    while(NOT rest STREQUAL "")
        next_line(rest line)
        math(EXPR line_number "${line_number} + 1")
        # A blank line, in either line ends, ends the report before it.
        if(line MATCHES "^\r?\n$")
            if(report STREQUAL "")
                message(FATAL_ERROR " guarded-demo: ${file}:${line_number}: a blank line where a report should "
                                    "start (the file's first line, or two blank lines in a row)")
            endif()
            foreach(write IN ITEMS report line)
                math(EXPR count "${count} + 1")
                string(LENGTH "${${write}}" size)
                list(APPEND sizes ${size})
                set(${prefix}_${count} "${${write}}" PARENT_SCOPE)
            endforeach()
            set(report "")
        else()
            string(APPEND report "${line}")
        endif()
    endwhile()
    if(report STREQUAL "")
        message(FATAL_ERROR " guarded-demo: ${file} is empty or ends in a blank line, where the program's last report ends")
    endif()
    math(EXPR count "${count} + 1")
    string(LENGTH "${report}" size)
    list(APPEND sizes ${size})
    set(${prefix}_${count} "${report}" PARENT_SCOPE)
    set(${prefix}_COUNT ${count} PARENT_SCOPE)
    set(${prefix}_SIZES "${sizes}" PARENT_SCOPE)
endfunction()
