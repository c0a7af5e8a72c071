# cmake -DINPUT=... -DOUTPUT=... -P benchmarks/FloorText.cmake
#
# Writes OUTPUT, the C header that benchmarks/floor.c takes its text from:
# the three reports of INPUT, the program's fixture
# (tests/expected-output.txt), as the string literals function1, function2
# and function3, each with its own line ends. The blank lines between them
# are not in the literals: the floor writes each "\n" in a write of its own,
# as the program does. So the fixture is the one home of the report's text.
# A fixture that is not three reports of one or more lines each, one blank
# line between each two, is refused in one line, and OUTPUT left as it was.

if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR " usage: cmake -DINPUT=FIXTURE -DOUTPUT=HEADER -P FloorText.cmake")
endif()
file(READ "${INPUT}" text)
if(text STREQUAL "")
    message(FATAL_ERROR " guarded-demo: ${INPUT} is empty, where the program writes three reports")
endif()

# The reports, line by line, each line as a C string literal of its own: a
# blank line ends one report. By string positions rather than a CMake list,
# which would split the text at its ";". In each line the backslash is
# escaped first, so that the escapes added after it stay single; "?" too,
# since "??" and a third character would be a trigraph to a compiler in a
# strict C mode before C23; and a carriage return, which would end the
# source line.
set(count 1)
set(report_1 "")
set(rest "${text}")
while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
        string(LENGTH "${rest}" end)
    else()
        math(EXPR end "${end} + 1")
    endif()
    string(SUBSTRING "${rest}" 0 ${end} line)
    string(SUBSTRING "${rest}" ${end} -1 rest)
    if(line STREQUAL "\n")
        math(EXPR count "${count} + 1")
        set(report_${count} "")
    else()
        string(REPLACE "\\" "\\\\" line "${line}")
        string(REPLACE "\"" "\\\"" line "${line}")
        string(REPLACE "?" "\\?" line "${line}")
        string(REPLACE "\r" "\\r" line "${line}")
        string(REPLACE "\n" "\\n" line "${line}")
        string(APPEND report_${count} "\n    \"${line}\"")
    endif()
endwhile()

foreach(index RANGE 1 ${count})
    if(report_${index} STREQUAL "")
        message(FATAL_ERROR " guarded-demo: ${INPUT} has an empty block (two blank lines in a row, or one at its start "
                            "or end), where the program writes three reports")
    endif()
endforeach()
if(NOT count EQUAL 3)
    set(blocks "${count} blocks")
    if(count EQUAL 1)
        set(blocks "one block")
    endif()
    message(FATAL_ERROR " guarded-demo: ${INPUT} has ${blocks} between blank lines, not the program's three reports")
endif()

set(header "/* Written by benchmarks/FloorText.cmake from the program's fixture: edit that, not this. */\n")
foreach(index 1 2 3)
    string(APPEND header "static const char function${index}[] =${report_${index}};\n")
endforeach()
file(WRITE "${OUTPUT}" "${header}")
