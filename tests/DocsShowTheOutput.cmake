# cmake -DEXPECTED=... -DREADME=... -DMANPAGE=... -DFUNCTIONS=... [-DINSTALLED_README=...] -P DocsShowTheOutput.cmake
#
# Fails unless the program's output as the README shows it (the text block
# under "## Output") and as the manual page shows it (its .nf/.fi block, roff
# escapes undone) are both byte-for-byte the fixture EXPECTED; unless each
# header and failure line in the table of the runs in FUNCTIONS
# (doc/functions.md) is a line of EXPECTED, with its placeholder in
# capitals (LENGTH, X) standing for a number; and, where INSTALLED_README is
# given, unless the README as installed shows the output too and links to
# no file, since an install holds none of the source's other files.

file(READ "${EXPECTED}" expected)

# The text between the first START after HEADING and the END that follows it.
function(block_after text heading start end result)
    string(FIND "${text}" "${heading}" at)
    if(at EQUAL -1)
        set(${result} "(no \"${heading}\")" PARENT_SCOPE)
        return()
    endif()
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "${start}" at)
    if(at EQUAL -1)
        set(${result} "(no \"${start}\" after \"${heading}\")" PARENT_SCOPE)
        return()
    endif()
    string(LENGTH "${start}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "${end}" at)
    string(SUBSTRING "${text}" 0 ${at} text)
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

foreach(file IN ITEMS "${README}" "${INSTALLED_README}")
    if(file STREQUAL "")
        continue()
    endif()
    file(READ "${file}" readme)
    block_after("${readme}" "\n## Output\n" "```text\n" "```" shown)
    if(NOT shown STREQUAL expected)
        message(SEND_ERROR "${file}: the output under \"## Output\" is not ${EXPECTED}; it shows:\n${shown}")
    endif()
endforeach()
if(INSTALLED_README)
    file(READ "${INSTALLED_README}" readme)
    string(REGEX MATCHALL "\\]\\([^)]*\\)" links "${readme}")
    list(FILTER links EXCLUDE REGEX "^\\]\\((https?:|#)")
    if(links)
        message(SEND_ERROR "${INSTALLED_README} links to files an install does not hold: ${links}")
    endif()
endif()

file(READ "${MANPAGE}" manpage)
block_after("${manpage}" "the output is:" ".nf\n" ".fi\n" shown)
string(REPLACE "\\-" "-" shown "${shown}")
if(NOT shown STREQUAL expected)
    message(SEND_ERROR "${MANPAGE}: the output in its .nf block is not ${EXPECTED}; it shows:\n${shown}")
endif()

# The table's rows are those of the runs: "| `runHelloWorld(phrase)` | ...".
file(STRINGS "${FUNCTIONS}" rows REGEX "^\\| `run")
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
            message(SEND_ERROR "${FUNCTIONS}: \"${text}\" is no line of ${EXPECTED}")
        endif()
    endforeach()
endforeach()
