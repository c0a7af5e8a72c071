# cmake -DSOURCE=DIR -P DocsFigures.cmake
#
# The figures the docs give of the report are the fixture's
# (tests/expected-output.txt, the report's one home), and the figure they
# give of Hello World's guard is the code's (shortestPhrase in
# src/GuardedFunctions.hpp). A doc states a figure in one of the phrases
# below, in digits or in words up to twenty, across a line break too:
#
#   the report's size   "the report's N bytes", "a report of N bytes"
#   ... with CRLF       the same, followed by "with CRLF" or "in CRLF"
#   its lines           "These N lines" (under the output shown), "the
#                       report's N lines", "a report of N lines"
#   its writes          "in N writes", "the N writes", "the same N writes"
#                       (each report whole, each blank line alone)
#   the guard           "N bytes or more"
#
# in the Markdown files, the manual page, the changelog and the headers of
# src/. Each figure that differs fails, naming its file and line and the
# figure to write there; each one found is listed, so that the output shows
# what was checked.

cmake_policy(VERSION 3.25)
set(fixture "${SOURCE}/tests/expected-output.txt")
set(guards "${SOURCE}/src/GuardedFunctions.hpp")
include("${CMAKE_CURRENT_LIST_DIR}/ReportWrites.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/TextLines.cmake")

# The figures, by kind, and what each is, for the messages.
file(SIZE "${fixture}" figure_bytes)
file(READ "${fixture}" text)
string(REGEX MATCHALL "\n" newlines "${text}")
list(LENGTH newlines figure_lines)
math(EXPR figure_crlf "${figure_bytes} + ${figure_lines}")
report_writes("${fixture}" report)
set(figure_writes ${report_COUNT})
file(READ "${guards}" code)
if(NOT code MATCHES "shortestPhrase = ([0-9]+);")
    message(FATAL_ERROR "${guards}: no \"shortestPhrase = N;\", Hello World's guard, which the docs' figure of it "
                        "is checked against")
endif()
set(figure_shortest ${CMAKE_MATCH_1})
file(RELATIVE_PATH fixture_name "${SOURCE}" "${fixture}")
file(RELATIVE_PATH guards_name "${SOURCE}" "${guards}")
set(fact_bytes "${fixture_name} has ${figure_bytes} bytes")
set(fact_crlf "${fixture_name} has ${figure_crlf} bytes in CRLF line ends")
set(fact_lines "${fixture_name} has ${figure_lines} lines")
set(fact_writes "${fixture_name} arrives in ${figure_writes} writes (tests/ReportWrites.cmake)")
set(fact_shortest "Hello World's guard, shortestPhrase in ${guards_name}, is ${figure_shortest}")

# The phrases: a kind, then its pattern, whose first group is what comes
# before the number, from a character that ends the word before (the text
# starts with a space, so that one ends the start too), and whose second is
# the number. Matched with every line break made a space.
set(number "([0-9]+|[A-Za-z]+)")
set(phrases
    bytes "(the report's +)${number} +bytes"
    bytes "([Rr]eport of +)${number} +bytes"
    lines "([Tt]hese +)${number} +lines"
    lines "(the report's +)${number} +lines"
    lines "([Rr]eport of +)${number} +lines"
    writes "([^A-Za-z0-9][Ii]n +)${number} +writes"
    writes "([^A-Za-z0-9][Tt]he +)${number} +writes"
    writes "(same +)${number} +writes"
    shortest "([^A-Za-z0-9])${number} +bytes +or +more")
set(words zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen
          seventeen eighteen nineteen twenty)

file(GLOB docs LIST_DIRECTORIES false "${SOURCE}/*.md" "${SOURCE}/doc/*.md" "${SOURCE}/doc/*.1.in"
     "${SOURCE}/doc/changelog" "${SOURCE}/src/*.hpp")
list(SORT docs)
foreach(kind IN ITEMS bytes crlf lines writes shortest)
    set(stated_${kind} "")
endforeach()
foreach(doc IN LISTS docs)
    set(wrong "")
    file(RELATIVE_PATH name "${SOURCE}" "${doc}")
    file(READ "${doc}" text)
    set(text " ${text}")
    string(REPLACE "\n" " " flat "${text}")
    list(LENGTH phrases length)
    math(EXPR last "${length} - 1")
    foreach(index RANGE 0 ${last} 2)
        math(EXPR next "${index} + 1")
        list(GET phrases ${index} kind)
        list(GET phrases ${next} pattern)
        set(rest "${flat}")
        set(offset 0)
        while(1)
            string(REGEX MATCH "${pattern}" match "${rest}")
            if(match STREQUAL "")
                break()
            endif()
            set(before "${CMAKE_MATCH_1}")
            set(token "${CMAKE_MATCH_2}")
            string(FIND "${rest}" "${match}" at)
            string(LENGTH "${match}" match_length)
            string(LENGTH "${before}" before_length)
            math(EXPR token_at "${offset} + ${at} + ${before_length}")
            math(EXPR offset "${offset} + ${at} + ${match_length}")
            string(SUBSTRING "${flat}" ${offset} -1 rest)
            # A word that is no number ("the program writes") states nothing.
            string(TOLOWER "${token}" word)
            list(FIND words "${word}" value)
            if(token MATCHES "^[0-9]+$")
                set(value ${token})
            elseif(value EQUAL -1)
                continue()
            endif()
            string(STRIP "${match}" phrase)
            set(kind_here ${kind})
            if(kind STREQUAL "bytes" AND rest MATCHES "^ +(with|in) +CRLF")
                set(kind_here crlf)
                string(APPEND phrase "${CMAKE_MATCH_0}")
            endif()
            line_at("${text}" ${token_at} line)
            list(APPEND stated_${kind_here} "${name}:${line}")
            set(figure "${figure_${kind_here}}")
            if(NOT value EQUAL figure)
                # In the form the doc has, digits or a word.
                if(NOT token MATCHES "^[0-9]" AND figure LESS 21)
                    list(GET words ${figure} figure)
                endif()
                # Keyed by the line's number, zero-padded, so that each
                # file's are told in the order of its lines.
                string(LENGTH "${line}" digits)
                string(SUBSTRING "000000${line}" ${digits} 6 key)
                string(CONCAT message "${key} ${name}:${line}: \"${phrase}\" says ${value}, "
                                      "but ${fact_${kind_here}}: write ${figure} there")
                list(APPEND wrong "${message}")
            endif()
        endwhile()
    endforeach()
    list(SORT wrong)
    foreach(message IN LISTS wrong)
        string(REGEX REPLACE "^[0-9]+ " " " message "${message}")
        message(SEND_ERROR "${message}")
    endforeach()
endforeach()
foreach(kind IN ITEMS bytes crlf lines writes shortest)
    list(JOIN stated_${kind} ", " places)
    if(places STREQUAL "")
        set(places "no doc")
    endif()
    message(STATUS "${fact_${kind}}: stated in ${places}")
endforeach()
