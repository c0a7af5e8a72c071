# The reader of cmake/targets.txt, the table of the release's targets, for
# the toolchain file, the packaging and tools/TargetPresets.cmake (the
# shell's reader is tools/lib.sh's target_rows). Only commands that a
# toolchain file may run, since linux-cross.cmake includes it.

set(GUARDED_DEMO_TARGETS_FILE "${CMAKE_CURRENT_LIST_DIR}/targets.txt")

# guarded_demo_target_rows(RESULT): every row, as a list of its words
# joined by "|".
function(guarded_demo_target_rows result)
    file(STRINGS "${GUARDED_DEMO_TARGETS_FILE}" lines REGEX "^[^#]")
    set(rows "")
    foreach(line IN LISTS lines)
        separate_arguments(words UNIX_COMMAND "${line}")
        if(words)
            list(JOIN words "|" row)
            list(APPEND rows "${row}")
        endif()
    endforeach()
    set(${result} "${rows}" PARENT_SCOPE)
endfunction()

# guarded_demo_target(COLUMN VALUE PREFIX): the row whose COLUMN (PRESET,
# NAME or ARCH) is VALUE, in PREFIX_PRESET, PREFIX_NAME, PREFIX_ARCH,
# PREFIX_SUITES (a list, empty for every suite), PREFIX_QEMU and
# PREFIX_TOOLCHAIN (empty where the row does not set them); PREFIX_FOUND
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
        foreach(key suites qemu toolchain)
            string(TOUPPER "${key}" field)
            set(${prefix}_${field} "" PARENT_SCOPE)
        endforeach()
        foreach(word IN LISTS words)
            if(NOT word MATCHES "^(suites|qemu|toolchain)=(.+)$")
                message(FATAL_ERROR "${GUARDED_DEMO_TARGETS_FILE}: the row of ${preset} has \"${word}\", "
                                    "which is no key of the table")
            endif()
            string(TOUPPER "${CMAKE_MATCH_1}" field)
            string(REPLACE "," ";" setting "${CMAKE_MATCH_2}")
            set(${prefix}_${field} "${setting}" PARENT_SCOPE)
        endforeach()
        return()
    endforeach()
endfunction()

# guarded_demo_debian_architecture(ARCH VARIABLE RESULT): the VARIABLE of
# dpkg-architecture for the Debian architecture ARCH (GNU_TYPE, GNU_CPU,
# ARCH_BITS, ARCH_ENDIAN, ...), in RESULT. Asked as the target
# architecture (-A), which dpkg-architecture answers without comparing it
# with the C compiler on PATH, as it does the host architecture.
function(guarded_demo_debian_architecture arch variable result)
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
        COMMAND "${dpkg_architecture}" -A "${arch}" -q "DEB_TARGET_${variable}"
        OUTPUT_VARIABLE value
        ERROR_VARIABLE error
        RESULT_VARIABLE status
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR value STREQUAL "")
        message(FATAL_ERROR "dpkg-architecture -A ${arch} -q DEB_TARGET_${variable} failed: ${error}")
    endif()
    set(${result} "${value}" PARENT_SCOPE)
endfunction()
