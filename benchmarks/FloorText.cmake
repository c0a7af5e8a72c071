# cmake -DINPUT=... -DOUTPUT=... -P benchmarks/FloorText.cmake
#
# Writes OUTPUT, the C header that benchmarks/floor.c takes its text from:
# the writes in which the program sends INPUT, its fixture
# (tests/expected-output.txt), to a pipe, as tests/ReportWrites.cmake
# finds them (each report whole, each blank line alone), as the string
# literals write1, write2 and on, and the arrays writes and sizes, which
# the floor writes one element at a time. So the fixture is the one home
# of the report's text, and that script of its writes. An empty fixture is
# refused in one line, and OUTPUT left as it was.

cmake_policy(VERSION 3.25)
if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR " usage: cmake -DINPUT=FIXTURE -DOUTPUT=HEADER -P FloorText.cmake")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../tests/ReportWrites.cmake")
report_writes("${INPUT}" floor)

string(CONCAT header "/* Written by benchmarks/FloorText.cmake from the program's fixture: edit that, not this. */\n"
              "#include <stddef.h>\n")
set(names "")
set(sizes "")
foreach(index RANGE 1 ${floor_COUNT})
    # Each line of the write as a C string literal of its own. In each line
    # the backslash is escaped first, so that the escapes added after it stay
    # single; "?" too, since "??" and a third character would be a trigraph
    # to a compiler in a strict C mode before C23; and a carriage return,
    # which would end the source line.
    set(rest "${floor_${index}}")
    set(literal "")
    while(NOT rest STREQUAL "")
        next_line(rest line)
        string(REPLACE "\\" "\\\\" line "${line}")
        string(REPLACE "\"" "\\\"" line "${line}")
        string(REPLACE "?" "\\?" line "${line}")
        string(REPLACE "\r" "\\r" line "${line}")
        string(REPLACE "\n" "\\n" line "${line}")
        string(APPEND literal "\n    \"${line}\"")
    endwhile()
    string(APPEND header "static const char write${index}[] =${literal};\n")
    list(APPEND names "write${index}")
    list(APPEND sizes "sizeof write${index} - 1")
endforeach()
list(JOIN names ", " names)
list(JOIN sizes ", " sizes)
string(APPEND header "static const char* const writes[] = {${names}};\n"
                     "static const size_t sizes[] = {${sizes}};\n")
file(WRITE "${OUTPUT}" "${header}")
