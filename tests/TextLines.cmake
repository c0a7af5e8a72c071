# include(TextLines.cmake): texts taken line by line, by string positions
# rather than as a CMake list, which would split a line at its ";".
#
#   next_line(REST LINE)    moves the first line of the variable REST, with
#                           its newline where it has one, into LINE
#   line_at(TEXT AT LINE)   the number of the line of TEXT that holds the
#                           character at AT, in LINE
#   first_difference(EXPECTED ACTUAL PREFIX)
#                           where the text ACTUAL first parts from EXPECTED,
#                           so that a message can say what differs rather
#                           than show both texts whole: PREFIX_LINE, the
#                           number of the first line that differs (empty
#                           where the texts are the same), and
#                           PREFIX_EXPECTED and PREFIX_ACTUAL, that line of
#                           each without its newline, a carriage return
#                           shown as \r, or "(no line: the text has ended)"

# The parameters' and locals' names are the function's own, so that they
# hide none of the caller's variables it reads.
function(next_line next_line_rest next_line_line)
    string(FIND "${${next_line_rest}}" "\n" next_line_end)
    if(next_line_end EQUAL -1)
        string(LENGTH "${${next_line_rest}}" next_line_end)
    else()
        math(EXPR next_line_end "${next_line_end} + 1")
    endif()
    string(SUBSTRING "${${next_line_rest}}" 0 ${next_line_end} next_line_first)
    string(SUBSTRING "${${next_line_rest}}" ${next_line_end} -1 next_line_after)
    set(${next_line_line} "${next_line_first}" PARENT_SCOPE)
    set(${next_line_rest} "${next_line_after}" PARENT_SCOPE)
endfunction()

function(line_at text at line)
    string(SUBSTRING "${text}" 0 ${at} head)
    string(REGEX MATCHALL "\n" newlines "${head}")
    list(LENGTH newlines count)
    math(EXPR count "${count} + 1")
    set(${line} ${count} PARENT_SCOPE)
endfunction()

function(first_difference expected actual prefix)
    set(number 0)
    while(1)
        math(EXPR number "${number} + 1")
        next_line(expected expected_line)
        next_line(actual actual_line)
        if(NOT expected_line STREQUAL actual_line)
            break()
        endif()
        if(expected_line STREQUAL "")
            set(${prefix}_LINE "" PARENT_SCOPE)
            return()
        endif()
    endwhile()
    foreach(text IN ITEMS expected actual)
        string(TOUPPER "${text}" name)
        set(line "${${text}_line}")
        if(line STREQUAL "")
            set(line "(no line: the text has ended)")
        elseif(line MATCHES "\n$")
            string(REGEX REPLACE "\n$" "" line "${line}")
        else()
            string(APPEND line " (no newline: the text ends here)")
        endif()
        string(REPLACE "\r" "\\r" line "${line}")
        set(${prefix}_${name} "${line}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_LINE ${number} PARENT_SCOPE)
endfunction()
