# The reader of cmake/suites.txt, the table of the Debian suites: every fact
# that differs between suites is read here, and nowhere else. Only commands
# that a toolchain file and a script (cmake -P) may run. The scripts ask it
# directly:
#
#   cmake -P cmake/Suites.cmake this       this system's suite (nothing on a
#                                          system that is not Debian)
#   cmake -P cmake/Suites.cmake list       every suite, in the table's order
#   cmake -P cmake/Suites.cmake row SUITE  the fields of SUITE's row, as the
#                                          row writes them, for a row made
#                                          from it
#
# each answer one item a line on standard output; an error is one line,
# " guarded-demo: ...", in CMake's error on standard error.

# A script has no project to set the policies: as the project does.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_policy(VERSION 3.25)
endif()

set(GUARDED_DEMO_SUITES_FILE "${CMAKE_CURRENT_LIST_DIR}/suites.txt")
set(GUARDED_DEMO_SUITE_FIELDS version cross windows static-links no-compiler broken-toolchain lintian-static-pie
                               lintian-fsf-address)

# guarded_demo_suites(RESULT): the suites of the table, in its order. The
# whole table is read and checked once: a row with a field missing,
# unknown, empty or set twice, or a value that the field does not take,
# stops in one line that names the table, the row and the field.
function(guarded_demo_suites result)
    get_property(read GLOBAL PROPERTY GUARDED_DEMO_SUITES_READ)
    if(NOT read)
        file(STRINGS "${GUARDED_DEMO_SUITES_FILE}" lines REGEX "^[^#]")
        set(suites "")
        foreach(line IN LISTS lines)
            separate_arguments(words UNIX_COMMAND "${line}")
            if(NOT words)
                continue()
            endif()
            list(POP_FRONT words suite)
            set(where "cmake/suites.txt: the row of ${suite}")
            if(NOT suite MATCHES "^[a-z][a-z0-9-]*$")
                message(FATAL_ERROR " guarded-demo: cmake/suites.txt: \"${suite}\" is no suite's codename")
            elseif(suite IN_LIST suites)
                message(FATAL_ERROR " guarded-demo: ${where} is there twice")
            endif()
            set(seen "")
            foreach(word IN LISTS words)
                if(NOT word MATCHES "^([a-z-]+)=(.*)$" OR NOT CMAKE_MATCH_1 IN_LIST GUARDED_DEMO_SUITE_FIELDS)
                    message(FATAL_ERROR " guarded-demo: ${where} has \"${word}\", which is no field of the table "
                                        "(${GUARDED_DEMO_SUITE_FIELDS})")
                endif()
                set(field "${CMAKE_MATCH_1}")
                set(value "${CMAKE_MATCH_2}")
                if(field IN_LIST seen)
                    message(FATAL_ERROR " guarded-demo: ${where} sets the field ${field} twice")
                elseif(value STREQUAL "")
                    message(FATAL_ERROR " guarded-demo: ${where} has the field ${field} empty (\"-\" is none)")
                endif()
                list(APPEND seen "${field}")
                set(checks_version "^([0-9]+|testing|unstable)$")
                set(checks_lintian-static-pie "^(library|static)$")
                set(checks_lintian-fsf-address "^(old|current)$")
                # Nested: if() expands every argument, the pattern too, before it
                # tests that the field has one.
                if(DEFINED checks_${field})
                    if(NOT value MATCHES "${checks_${field}}")
                        message(FATAL_ERROR " guarded-demo: ${where} has ${field}=${value}, not one that the field "
                                            "takes (${checks_${field}})")
                    endif()
                endif()
                if(value STREQUAL "-")
                    set(value "")
                endif()
                string(REPLACE "," ";" value "${value}")
                set_property(GLOBAL PROPERTY "GUARDED_DEMO_SUITE_${suite}_${field}" "${value}")
            endforeach()
            foreach(field IN LISTS GUARDED_DEMO_SUITE_FIELDS)
                if(NOT field IN_LIST seen)
                    message(FATAL_ERROR " guarded-demo: ${where} has no field ${field}")
                endif()
            endforeach()
            list(APPEND suites "${suite}")
        endforeach()
        if(NOT suites)
            message(FATAL_ERROR " guarded-demo: cmake/suites.txt has no row")
        endif()
        set_property(GLOBAL PROPERTY GUARDED_DEMO_SUITES "${suites}")
        set_property(GLOBAL PROPERTY GUARDED_DEMO_SUITES_READ ON)
    endif()
    get_property(suites GLOBAL PROPERTY GUARDED_DEMO_SUITES)
    set(${result} "${suites}" PARENT_SCOPE)
endfunction()

# guarded_demo_suite_field(SUITE FIELD RESULT): the FIELD of SUITE's row, a
# list (empty for "-"). Stops where the table has no such row.
function(guarded_demo_suite_field suite field result)
    guarded_demo_suites(suites)
    if(NOT suite IN_LIST suites)
        message(FATAL_ERROR " guarded-demo: cmake/suites.txt has no row for the suite \"${suite}\"")
    endif()
    get_property(value GLOBAL PROPERTY "GUARDED_DEMO_SUITE_${suite}_${field}")
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

# guarded_demo_this_suite(RESULT): this system's Debian suite, its
# VERSION_CODENAME in /etc/os-release, where that is Debian's (ID=debian)
# and a row of the table; empty on any other system. On a Debian system
# whose suite has no row, stops in one line that says what to add: it
# would otherwise get another suite's packages, or fewer, unsaid.
function(guarded_demo_this_suite result)
    set(suite "")
    set(id "")
    if(EXISTS /etc/os-release)
        file(STRINGS /etc/os-release lines REGEX "^(ID|VERSION_CODENAME)=")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^([A-Z_]+)=\"?([^\"]*)\"?$" "\\1;\\2" pair "${line}")
            list(GET pair 0 key)
            list(LENGTH pair length)
            set(value "")
            if(length GREATER 1)
                list(GET pair 1 value)
            endif()
            if(key STREQUAL "ID")
                set(id "${value}")
            else()
                set(suite "${value}")
            endif()
        endforeach()
    endif()
    guarded_demo_suites(suites)
    if(NOT id STREQUAL "debian")
        set(suite "")
    elseif(suite STREQUAL "" OR NOT suite IN_LIST suites)
        list(GET suites -1 newest)
        message(FATAL_ERROR " guarded-demo: this is Debian \"${suite}\", which cmake/suites.txt has no row for: add "
                            "one, such as a copy of the row of the suite it comes from (${newest} for a new "
                            "testing), with its name (HACKING.md, \"A suite\")")
    endif()
    set(${result} "${suite}" PARENT_SCOPE)
endfunction()

# guarded_demo_suite_name(SUITE RESULT): "Debian VERSION (SUITE)", such as
# "Debian testing (SUITE)", for messages.
function(guarded_demo_suite_name suite result)
    guarded_demo_suite_field("${suite}" version version)
    set(${result} "Debian ${version} (${suite})" PARENT_SCOPE)
endfunction()

# guarded_demo_print(LINES): prints the list LINES on standard output, one
# item a line: a script's answer (message() writes to standard error).
function(guarded_demo_print lines)
    if(NOT lines STREQUAL "")
        list(JOIN lines "\n" text)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${text}")
    endif()
endfunction()

# The script's answer, once: a toolchain file read for it includes this file again.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND NOT guarded_demo_answering)
    set(guarded_demo_answering ON)
    if(CMAKE_ARGV3 STREQUAL "this")
        guarded_demo_this_suite(suite)
        guarded_demo_print("${suite}")
    elseif(CMAKE_ARGV3 STREQUAL "list")
        guarded_demo_suites(suites)
        guarded_demo_print("${suites}")
    elseif(CMAKE_ARGV3 STREQUAL "row" AND DEFINED CMAKE_ARGV4)
        set(fields "")
        foreach(field IN LISTS GUARDED_DEMO_SUITE_FIELDS)
            guarded_demo_suite_field("${CMAKE_ARGV4}" ${field} value)
            list(JOIN value "," value)
            if(value STREQUAL "")
                set(value "-")
            endif()
            list(APPEND fields "${field}=${value}")
        endforeach()
        list(JOIN fields " " fields)
        guarded_demo_print("${fields}")
    else()
        message(FATAL_ERROR " guarded-demo: usage: cmake -P cmake/Suites.cmake this|list|row SUITE")
    endif()
endif()
