# cmake -DEXPECTED=... -DREADME=... -DMANPAGE=... [-DINSTALLED_README=...] -P DocsShowTheOutput.cmake
#
# Fails unless the program's output as the README shows it (the text block
# under "## Output") and as the manual page shows it (its .nf/.fi block, roff
# escapes undone) are both byte-for-byte the fixture EXPECTED; and, where
# INSTALLED_README is given, unless the README as installed shows it too and
# links to no file, since an install holds none of the source's other files.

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
