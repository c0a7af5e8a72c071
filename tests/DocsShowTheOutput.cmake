# cmake -DEXPECTED=... -DREADME=... -DMANPAGE=... -DFUNCTIONS=... [-DINSTALLED_README=...] -P DocsShowTheOutput.cmake
#
# Fails unless the program's output as the README shows it (the text block
# under "## Output") and as the manual page shows it (its .nf/.fi block, roff
# escapes undone) are both byte-for-byte the fixture EXPECTED; unless each
# header and failure line in the table of the runs in FUNCTIONS
# (doc/functions.md) is a line of EXPECTED, with its placeholder in
# capitals (LENGTH, X) standing for a number; and, where INSTALLED_README is
# given, unless the README as installed shows the output too and links to
# no file, since an install holds none of the source's other files. Where
# a doc's output differs, the message names the first line that does, in
# the doc and in EXPECTED.

include("${CMAKE_CURRENT_LIST_DIR}/TextLines.cmake")
file(READ "${EXPECTED}" expected)

# The text between the first START after HEADING and the END that follows
# it, in `result`, and the number of its first line in TEXT, in
# `result`_LINE.
function(block_after text heading start end result)
    string(FIND "${text}" "${heading}" at)
    if(at EQUAL -1)
        set(${result} "(no \"${heading}\")" PARENT_SCOPE)
        set(${result}_LINE 1 PARENT_SCOPE)
        return()
    endif()
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(FIND "${rest}" "${start}" start_at)
    if(start_at EQUAL -1)
        set(${result} "(no \"${start}\" after \"${heading}\")" PARENT_SCOPE)
        set(${result}_LINE 1 PARENT_SCOPE)
        return()
    endif()
    string(LENGTH "${start}" length)
    math(EXPR at "${at} + ${start_at} + ${length}")
    line_at("${text}" ${at} line)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "${end}" at)
    string(SUBSTRING "${text}" 0 ${at} text)
    set(${result} "${text}" PARENT_SCOPE)
    set(${result}_LINE ${line} PARENT_SCOPE)
endfunction()

# Fails unless SHOWN, which starts at line FIRST of FILE, is EXPECTED:
# WHERE says where in FILE it is.
function(expect_shown file first shown where)
    if(shown STREQUAL expected)
        return()
    endif()
    first_difference("${expected}" "${shown}" first)
    if(first_LINE)
        math(EXPR line "${first} + ${first_LINE} - 1")
        message(SEND_ERROR " ${file}:${line}: the output ${where} differs from ${EXPECTED}, first at its line "
                           "${first_LINE}:\n  ${EXPECTED}: ${first_EXPECTED}\n  ${file}: ${first_ACTUAL}")
    else()
        message(SEND_ERROR " ${file}:${first}: the output ${where} is not ${EXPECTED}; it shows:\n${shown}")
    endif()
endfunction()

file(READ "${README}" readme)
block_after("${readme}" "\n## Output\n" "```text\n" "```" shown)
expect_shown("${README}" ${shown_LINE} "${shown}" "under \"## Output\"")
if(INSTALLED_README)
    file(READ "${INSTALLED_README}" readme)
    block_after("${readme}" "\n## Output\n" "```text\n" "```" shown)
    expect_shown("${INSTALLED_README}" ${shown_LINE} "${shown}"
                 "under \"## Output\" (of the README as installed, made from ${README})")
    string(REGEX MATCHALL "\\]\\([^)]*\\)" links "${readme}")
    list(FILTER links EXCLUDE REGEX "^\\]\\((https?:|#)")
    if(links)
        message(SEND_ERROR "${INSTALLED_README} links to files an install does not hold: ${links}")
    endif()
endif()

file(READ "${MANPAGE}" manpage)
block_after("${manpage}" "the output is:" ".nf\n" ".fi\n" shown)
string(REPLACE "\\-" "-" shown "${shown}")
expect_shown("${MANPAGE}" ${shown_LINE} "${shown}" "in its .nf block (roff escapes undone)")

# The table's rows are those of the runs: "| `runHelloWorld(phrase)` | ...".
file(STRINGS "${FUNCTIONS}" rows REGEX "^\\| `run")
file(READ "${FUNCTIONS}" functions)
if(NOT rows)
    message(SEND_ERROR "${FUNCTIONS}: no table of the runs")
endif()
foreach(row IN LISTS rows)
    string(REGEX MATCHALL "`[^`]+`" spans "${row}")
    list(FILTER spans INCLUDE REGEX "^`(Function [0-9]|.* Status: Failed`$)")
    if(NOT spans)
        message(SEND_ERROR "${FUNCTIONS}: no header or failure line in: ${row}")
    endif()
    foreach(span IN LISTS spans)
        string(REGEX REPLACE "^`(.*)`$" "\\1" text "${span}")
        string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" pattern "${text}")
        string(REGEX REPLACE "(^| )[A-Z]+( |$)" "\\1-?[0-9]+\\2" pattern "${pattern}")
        if(NOT expected MATCHES "(^|\n)${pattern}\n")
            string(FIND "${functions}" "${span}" at)
            line_at("${functions}" ${at} line)
            message(SEND_ERROR " ${FUNCTIONS}:${line}: \"${text}\" is no line of ${EXPECTED}")
        endif()
    endforeach()
endforeach()
