# include(ReportWrites.cmake), then report_writes(FILE PREFIX)
#
# The writes in which the program sends the report FILE holds (the
# fixture, tests/expected-output.txt) to a pipe. Every line end the
# program writes is std::endl, which flushes, but the newline after each
# header, which is part of the header's literal: so each report, the lines
# from its header to the next blank line, arrives in one write, and each
# blank line in one of its own. The one reader of that rule: the tests
# take the sizes of the writes from here, and the start-up floor
# (benchmarks/FloorText.cmake) their text, so that a changed report needs
# only the fixture changed.
#
# Sets PREFIX_COUNT, the number of writes; PREFIX_1 to PREFIX_<COUNT>,
# the text of each; and PREFIX_SIZES, their sizes in bytes, a list. An
# empty FILE, where the program always writes, stops in one line.

include("${CMAKE_CURRENT_LIST_DIR}/TextLines.cmake")

function(report_writes file prefix)
    file(READ "${file}" rest)
    if(rest STREQUAL "")
        message(FATAL_ERROR " guarded-demo: ${file} is empty, where the program writes its reports")
    endif()
    set(count 0)
    set(sizes "")
    set(report "")
    # Each write, once whole: a report at the blank line after it or at the
    # end, a blank line at once.
    while(NOT rest STREQUAL "" OR NOT report STREQUAL "")
        next_line(rest line)
        if(line MATCHES "^\r?\n$" OR line STREQUAL "")
            set(writes "")
            if(NOT report STREQUAL "")
                list(APPEND writes report)
            endif()
            if(NOT line STREQUAL "")
                list(APPEND writes line)
            endif()
            foreach(write IN LISTS writes)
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
    set(${prefix}_COUNT ${count} PARENT_SCOPE)
    set(${prefix}_SIZES "${sizes}" PARENT_SCOPE)
endfunction()
