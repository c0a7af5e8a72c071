# The reader of cmake/targets.txt, the table of the release's targets, for
# the toolchain file, the packaging and tools/TargetPresets.cmake, and which
# targets a suite leaves out (cmake/suites.txt). Only commands that a
# toolchain file may run, since linux-cross.cmake includes it. The scripts
# ask it directly:
#
#   cmake -P cmake/Targets.cmake rows [SUITE]
#       a line for each target other than the build machine's own:
#       PRESET|TOOLCHAIN|SYSTEM|COMPILER|RUNNER|LEFT OUT, with its
#       toolchain file (relative to the source), that file's
#       CMAKE_SYSTEM_NAME and C++ compiler, the program that its emulator
#       runs, and why SUITE (default: this system's) leaves it out (empty
#       where it builds it)
#   cmake -P cmake/Targets.cmake cross
#       the preset of every Linux target other than the build machine's
#       that this suite builds; for each that it leaves out, a line on
#       standard error that says why
#   cmake -P cmake/Targets.cmake architecture ARCH
#       BITS ENDIAN TRIPLET of the Debian architecture ARCH, as
#       dpkg-architecture gives them
#
# as cmake/Suites.cmake answers.
# A script has no project to set the policies: as the project does, for
# this file and every one it includes.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_policy(VERSION 3.25)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/Suites.cmake")

set(GUARDED_DEMO_TARGETS_FILE "${CMAKE_CURRENT_LIST_DIR}/targets.txt")

# guarded_demo_target_rows(RESULT): every row, as a list of its words
# joined by "|".
function(guarded_demo_target_rows result)
    # Read once a run.
    get_property(read GLOBAL PROPERTY GUARDED_DEMO_TARGET_ROWS SET)
    if(NOT read)
        file(STRINGS "${GUARDED_DEMO_TARGETS_FILE}" lines REGEX "^[^#]")
        set(rows "")
        foreach(line IN LISTS lines)
            separate_arguments(words UNIX_COMMAND "${line}")
            if(words)
                list(JOIN words "|" row)
                list(APPEND rows "${row}")
            endif()
        endforeach()
        set_property(GLOBAL PROPERTY GUARDED_DEMO_TARGET_ROWS "${rows}")
    endif()
    get_property(rows GLOBAL PROPERTY GUARDED_DEMO_TARGET_ROWS)
    set(${result} "${rows}" PARENT_SCOPE)
endfunction()

# guarded_demo_target(COLUMN VALUE PREFIX): the row whose COLUMN (PRESET,
# NAME or ARCH) is VALUE, in PREFIX_PRESET, PREFIX_NAME, PREFIX_ARCH,
# PREFIX_QEMU and PREFIX_TOOLCHAIN (empty where the row does not set them); PREFIX_FOUND
# is OFF where no row has it.
function(guarded_demo_target column value prefix)
    set(${prefix}_FOUND OFF PARENT_SCOPE)
    guarded_demo_target_rows(rows)
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" words "${row}")
        list(POP_FRONT words preset name arch)
        set(PRESET "${preset}")
        set(NAME "${name}")
        set(ARCH "${arch}")
        if(NOT "${${column}}" STREQUAL "${value}")
            continue()
        endif()
        set(${prefix}_FOUND ON PARENT_SCOPE)
        foreach(field PRESET NAME ARCH)
            set(${prefix}_${field} "${${field}}" PARENT_SCOPE)
        endforeach()
        foreach(key qemu toolchain)
            string(TOUPPER "${key}" field)
            set(${prefix}_${field} "" PARENT_SCOPE)
        endforeach()
        foreach(word IN LISTS words)
            if(NOT word MATCHES "^(qemu|toolchain)=(.+)$")
                message(FATAL_ERROR "${GUARDED_DEMO_TARGETS_FILE}: the row of ${preset} has \"${word}\", "
                                    "which is no key of the table")
            endif()
            string(TOUPPER "${CMAKE_MATCH_1}" field)
            set(${prefix}_${field} "${CMAKE_MATCH_2}" PARENT_SCOPE)
        endforeach()
        return()
    endforeach()
endfunction()

# guarded_demo_debian_architecture(ARCH VARIABLE RESULT): the VARIABLE of
# dpkg-architecture for the Debian architecture ARCH (GNU_TYPE, GNU_CPU,
# ARCH_BITS, ARCH_ENDIAN, ...), in RESULT. Asked as the target
# architecture (-A), which dpkg-architecture answers without comparing it
# with the C compiler on PATH, as it does the host architecture. It runs
# once an architecture in each run of CMake, and answers every variable at
# once: each run of it, a Perl program, takes a twentieth of a second, and
# the table's rows ask it of every target.
function(guarded_demo_debian_architecture arch variable result)
    get_property(answers GLOBAL PROPERTY "GUARDED_DEMO_DEBIAN_ARCHITECTURE_${arch}")
    if(NOT answers)
        find_program(dpkg_architecture dpkg-architecture NO_CACHE)
        if(NOT dpkg_architecture)
            # At the top level, before project(), with the package named; in
            # CMake's own test projects it was found there already.
            if(COMMAND guarded_demo_require_programs)
                guarded_demo_require_programs("The cross build for ${arch}" dpkg-architecture)
            endif()
            message(FATAL_ERROR "dpkg-architecture not found")
        endif()
        execute_process(
            COMMAND "${dpkg_architecture}" -A "${arch}"
            OUTPUT_VARIABLE answers
            ERROR_VARIABLE error
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "dpkg-architecture -A ${arch} failed: ${error}")
        endif()
        set_property(GLOBAL PROPERTY "GUARDED_DEMO_DEBIAN_ARCHITECTURE_${arch}" "${answers}")
    endif()
    if(NOT answers MATCHES "(^|\n)DEB_TARGET_${variable}=([^\n]+)")
        message(FATAL_ERROR "dpkg-architecture -A ${arch} gives no DEB_TARGET_${variable}")
    endif()
    set(${result} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# guarded_demo_target_left_out(PRESET SUITE RESULT): in RESULT, why SUITE
# leaves out the target PRESET, as its row of cmake/suites.txt says ("Debian
# SUITE packages no compiler for it", or its toolchain's programs do not
# run); empty where it builds it, and for no suite (a system that is not
# Debian).
function(guarded_demo_target_left_out preset suite result)
    set(${result} "" PARENT_SCOPE)
    # The first time: every preset the suites name is a target's.
    get_property(checked GLOBAL PROPERTY GUARDED_DEMO_SUITE_PRESETS_CHECKED)
    if(NOT checked)
        set_property(GLOBAL PROPERTY GUARDED_DEMO_SUITE_PRESETS_CHECKED ON)
        guarded_demo_suites(suites)
        foreach(each IN LISTS suites)
            foreach(field no-compiler broken-toolchain)
                guarded_demo_suite_field("${each}" ${field} presets)
                foreach(named IN LISTS presets)
                    guarded_demo_target(PRESET "${named}" target)
                    if(NOT target_FOUND)
                        message(FATAL_ERROR " guarded-demo: cmake/suites.txt: the row of ${each} has ${field}=${named}, "
                                            "which is no preset of cmake/targets.txt")
                    endif()
                endforeach()
            endforeach()
        endforeach()
    endif()
    if(suite STREQUAL "")
        return()
    endif()
    guarded_demo_suite_field("${suite}" no-compiler unpackaged)
    guarded_demo_suite_field("${suite}" broken-toolchain broken)
    if(preset IN_LIST unpackaged)
        set(${result} "Debian ${suite} packages no compiler for it" PARENT_SCOPE)
    elseif(preset IN_LIST broken)
        set(${result} "the programs of Debian ${suite}'s cross toolchain for it do not run" PARENT_SCOPE)
    endif()
endfunction()

# guarded_demo_target_suites(PRESET RESULT): the suites of cmake/suites.txt
# that build the target PRESET, in the table's order.
function(guarded_demo_target_suites preset result)
    guarded_demo_suites(suites)
    set(building "")
    foreach(suite IN LISTS suites)
        guarded_demo_target_left_out("${preset}" "${suite}" why)
        if(NOT why)
            list(APPEND building "${suite}")
        endif()
    endforeach()
    set(${result} "${building}" PARENT_SCOPE)
endfunction()

# guarded_demo_emulator_program(EMULATOR RESULT): the program that the
# emulator command EMULATOR (a list, as CMAKE_CROSSCOMPILING_EMULATOR)
# runs: its first word after env, env's options (-u NAME and the like) and
# its variables; empty where it has none.
function(guarded_demo_emulator_program emulator result)
    set(${result} "" PARENT_SCOPE)
    set(option_argument OFF)
    foreach(word IN LISTS emulator)
        if(option_argument)
            set(option_argument OFF)
        elseif(word STREQUAL "-u" OR word STREQUAL "--unset")
            set(option_argument ON)
        elseif(NOT word STREQUAL "env" AND NOT word MATCHES "^-" AND NOT word MATCHES "^[A-Za-z_][A-Za-z0-9_]*=")
            set(${result} "${word}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# guarded_demo_target_line(PRESET SUITE RESULT): the line of the script's
# rows for the target PRESET, from its toolchain file, read here in a
# scope of its own as CMake reads it.
function(guarded_demo_target_line preset suite result)
    guarded_demo_target(PRESET "${preset}" target)
    set(toolchain "${target_TOOLCHAIN}")
    if(NOT toolchain)
        set(toolchain linux-cross.cmake)
    endif()
    set(toolchain "cmake/toolchains/${toolchain}")
    set(GUARDED_DEMO_TARGET "${preset}")
    include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../${toolchain}")
    guarded_demo_emulator_program("${CMAKE_CROSSCOMPILING_EMULATOR}" runner)
    guarded_demo_target_left_out("${preset}" "${suite}" why)
    set(${result} "${preset}|${toolchain}|${CMAKE_SYSTEM_NAME}|${CMAKE_CXX_COMPILER}|${runner}|${why}" PARENT_SCOPE)
endfunction()

# The script's answer, once: a toolchain file read for it includes this file again.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND NOT guarded_demo_answering)
    set(guarded_demo_answering ON)
    if(CMAKE_ARGV3 STREQUAL "rows")
        if(DEFINED CMAKE_ARGV4)
            set(suite "${CMAKE_ARGV4}")
        else()
            guarded_demo_this_suite(suite)
        endif()
        guarded_demo_target_rows(rows)
        set(lines "")
        foreach(row IN LISTS rows)
            string(REGEX MATCH "^[^|]+" preset "${row}")
            if(NOT preset STREQUAL "-")
                guarded_demo_target_line("${preset}" "${suite}" line)
                list(APPEND lines "${line}")
            endif()
        endforeach()
        guarded_demo_print("${lines}")
    elseif(CMAKE_ARGV3 STREQUAL "cross")
        guarded_demo_this_suite(suite)
        guarded_demo_target_rows(rows)
        set(building "")
        foreach(row IN LISTS rows)
            string(REGEX MATCH "^[^|]+" preset "${row}")
            guarded_demo_target(PRESET "${preset}" target)
            if(preset STREQUAL "-" OR target_TOOLCHAIN)
                continue()
            endif()
            guarded_demo_target_left_out("${preset}" "${suite}" why)
            if(why)
                message("${preset}: left out: ${why} (cmake/suites.txt)")
            else()
                list(APPEND building "${preset}")
            endif()
        endforeach()
        guarded_demo_print("${building}")
    elseif(CMAKE_ARGV3 STREQUAL "architecture" AND DEFINED CMAKE_ARGV4)
        foreach(variable ARCH_BITS ARCH_ENDIAN GNU_TYPE)
            guarded_demo_debian_architecture("${CMAKE_ARGV4}" ${variable} ${variable})
        endforeach()
        guarded_demo_print("${ARCH_BITS} ${ARCH_ENDIAN} ${GNU_TYPE}")
    else()
        message(FATAL_ERROR " guarded-demo: usage: cmake -P cmake/Targets.cmake rows [SUITE]|cross|architecture ARCH")
    endif()
endif()
