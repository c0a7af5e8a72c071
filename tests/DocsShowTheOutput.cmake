# cmake -DEXPECTED=... -DREADME=... -DMANPAGE=... -P DocsShowTheOutput.cmake
#
# Fails unless the program's output as the README shows it (the text block
# under "## Output") and as the manual page shows it (its .nf/.fi block, roff
# escapes undone) are both byte-for-byte the fixture EXPECTED.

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

file(READ "${README}" readme)
block_after("${readme}" "\n## Output\n" "```text\n" "```" shown)
if(NOT shown STREQUAL expected)
    message(SEND_ERROR "${README}: the output under \"## Output\" is not ${EXPECTED}; it shows:\n${shown}")
endif()

file(READ "${MANPAGE}" manpage)
block_after("${manpage}" "the output is:" ".nf\n" ".fi\n" shown)
string(REPLACE "\\-" "-" shown "${shown}")
if(NOT shown STREQUAL expected)
    message(SEND_ERROR "${MANPAGE}: the output in its .nf block is not ${EXPECTED}; it shows:\n${shown}")
endif()
