# cmake -DSOURCE=DIR -P SuiteDocs.cmake
#
# The docs name the suites of cmake/suites.txt, the table of the Debian
# suites, and no other: README.md, where a user reads which Debian it
# builds on, says "Debian V (CODENAME), V (CODENAME) or testing (CODENAME)", every
# version of the table in its order, with its first row's codename, and
# every "Debian N" of the docs and the manual page is the version of a row. A row added to the table and not to
# the docs fails, and so does a doc that still names a suite the table has
# dropped.

cmake_policy(VERSION 3.25)
include("${SOURCE}/cmake/Suites.cmake")

# Each version once, named by its first row: a suite that testing has just
# taken the name of, as a copy of its row, is the same testing until the
# older row gets its number.
guarded_demo_suites(suites)
set(named "")
set(versions "")
foreach(suite IN LISTS suites)
    guarded_demo_suite_field("${suite}" version version)
    if(NOT version IN_LIST versions)
        list(APPEND named "${version} (${suite})")
        list(APPEND versions "${version}")
    endif()
endforeach()
list(POP_BACK named last)
list(JOIN named ", " phrase)
if(phrase)
    set(phrase "Debian ${phrase} or ${last}")
else()
    set(phrase "Debian ${last}")
endif()

foreach(doc README.md)
    file(READ "${SOURCE}/${doc}" text)
    # A phrase may be wrapped across lines.
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    string(FIND "${text}" "${phrase}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "${doc} does not say \"${phrase}\", the suites of cmake/suites.txt")
    else()
        message(STATUS "${doc}: ${phrase}")
    endif()
endforeach()

file(GLOB docs "${SOURCE}/*.md" "${SOURCE}/doc/*.md" "${SOURCE}/doc/*.1.in")
foreach(doc IN LISTS docs)
    file(READ "${doc}" text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    string(REGEX MATCHALL "Debian [0-9]+" mentioned "${text}")
    list(REMOVE_DUPLICATES mentioned)
    file(RELATIVE_PATH name "${SOURCE}" "${doc}")
    foreach(mention IN LISTS mentioned)
        string(REPLACE "Debian " "" version "${mention}")
        if(NOT version IN_LIST versions)
            message(SEND_ERROR "${name} names ${mention}, which is no suite of cmake/suites.txt")
        endif()
    endforeach()
endforeach()
