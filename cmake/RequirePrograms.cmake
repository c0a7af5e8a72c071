# The packages of tools/packages.txt, read here alone, and the checks that
# stop configure, or a script, where a tool is missing: one message, which
# names the tool's Debian package on this suite. Only commands that a
# toolchain file and a script may run. The scripts ask it directly:
#
#   cmake -P cmake/RequirePrograms.cmake packages SUITE [TASK...]
#       the Debian packages of every TASK (default: every task) on SUITE,
#       each once
#   cmake -P cmake/RequirePrograms.cmake missing [OTHERWISE TEXT] PROGRAM[:PACKAGE]...
#       the one message, "needs ..., which this machine lacks. ...", about
#       the PROGRAMs that are missing, or nothing where none is
#   cmake -P cmake/RequirePrograms.cmake package-of COMMAND
#       the package that has COMMAND on this suite; nothing where it has none
#
# as cmake/Suites.cmake answers.
# A script has no project to set the policies: as the project does, for
# this file and every one it includes.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_policy(VERSION 3.25)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/Suites.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/Targets.cmake")

set(GUARDED_DEMO_PACKAGES_FILE "${CMAKE_CURRENT_LIST_DIR}/../tools/packages.txt")

# guarded_demo_package_lines(KIND RESULT): the lines of tools/packages.txt of
# KIND, task or command, each as "NAMES|PACKAGES" (the words of each side
# joined by ",").
function(guarded_demo_package_lines kind result)
    set(pattern "^([a-z0-9-]+): *(.*)$")
    if(kind STREQUAL "command")
        set(pattern "^command ([^:]+): *(.*)$")
    endif()
    file(STRINGS "${GUARDED_DEMO_PACKAGES_FILE}" lines REGEX "${pattern}")
    set(found "")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "${pattern}" _ "${line}")
        separate_arguments(names UNIX_COMMAND "${CMAKE_MATCH_1}")
        separate_arguments(packages UNIX_COMMAND "${CMAKE_MATCH_2}")
        list(JOIN names "," names)
        list(JOIN packages "," packages)
        list(APPEND found "${names}|${packages}")
    endforeach()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

# guarded_demo_cross_package(TRIPLET RESULT): Debian's package of the g++
# cross compiler for the GNU TRIPLET: g++-TRIPLET with each "_" as "-", as
# Debian names every cross package (g++-x86-64-linux-gnux32).
function(guarded_demo_cross_package triplet result)
    string(REPLACE "_" "-" name "g++-${triplet}")
    set(${result} "${name}" PARENT_SCOPE)
endfunction()

# guarded_demo_suite_packages(SUITE RESULT [TASK...]): the Debian packages of
# every TASK of tools/packages.txt (every task where none is named) on
# SUITE, each once: its line, then what SUITE's row of cmake/suites.txt
# adds to it in the field of its name; with the task cross, first the
# cross compiler of each Linux target of cmake/targets.txt that SUITE does
# not leave out, named from its triplet (dpkg-architecture).
function(guarded_demo_suite_packages suite result)
    set(wanted ${ARGN})
    guarded_demo_package_lines(task lines)
    set(tasks "")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^[^|]+" task "${line}")
        list(APPEND tasks "${task}")
    endforeach()
    if(NOT wanted)
        set(wanted ${tasks})
    endif()
    foreach(task IN LISTS wanted)
        if(NOT task IN_LIST tasks)
            message(FATAL_ERROR " guarded-demo: tools/packages.txt has no task ${task}")
        endif()
    endforeach()
    set(packages "")
    if(cross IN_LIST wanted)
        guarded_demo_target_rows(rows)
        foreach(row IN LISTS rows)
            string(REGEX MATCH "^[^|]+" preset "${row}")
            guarded_demo_target(PRESET "${preset}" target)
            guarded_demo_target_left_out("${preset}" "${suite}" why)
            if(preset STREQUAL "-" OR target_ARCH STREQUAL "-" OR target_TOOLCHAIN OR why)
                continue()
            endif()
            guarded_demo_debian_architecture("${target_ARCH}" GNU_TYPE triplet)
            guarded_demo_cross_package("${triplet}" package)
            list(APPEND packages "${package}")
        endforeach()
    endif()
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([^|]*)\\|(.*)$" _ "${line}")
        set(task "${CMAKE_MATCH_1}")
        if(task IN_LIST wanted)
            string(REPLACE "," ";" words "${CMAKE_MATCH_2}")
            list(APPEND packages ${words})
            if(task IN_LIST GUARDED_DEMO_SUITE_FIELDS)
                guarded_demo_suite_field("${suite}" "${task}" more)
                list(APPEND packages ${more})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    set(${result} "${packages}" PARENT_SCOPE)
endfunction()

# guarded_demo_suite_package_of(COMMAND SUITE RESULT): the package that has
# COMMAND on SUITE: the line of tools/packages.txt that names it; for a
# cross compiler TRIPLET-g++, g++-TRIPLET; for qemu's and wine's programs,
# the first package that SUITE's row adds to the task cross or windows
# (cmake/suites.txt), empty where it adds none; else the command's own name.
function(guarded_demo_suite_package_of command suite result)
    guarded_demo_package_lines(command lines)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([^|]*)\\|(.*)$" _ "${line}")
        string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
        if(command IN_LIST names)
            set(${result} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(field "")
    if(command MATCHES "^qemu-")
        set(field cross)
    elseif(command MATCHES "^wine(boot|server)?$")
        set(field windows)
    elseif(command MATCHES "^(.+)-g\\+\\+$")
        guarded_demo_cross_package("${CMAKE_MATCH_1}" package)
        set(${result} "${package}" PARENT_SCOPE)
        return()
    endif()
    if(field)
        guarded_demo_suite_field("${suite}" ${field} packages)
        list(POP_FRONT packages first)
        set(${result} "${first}" PARENT_SCOPE)
    else()
        set(${result} "${command}" PARENT_SCOPE)
    endif()
endfunction()

# guarded_demo_package_of(COMMAND SUITE PACKAGE KNOWN): in PACKAGE, the
# Debian package that has COMMAND on SUITE (guarded_demo_suite_package_of);
# empty where SUITE has no package of it. Where SUITE is empty (no Debian
# system), KNOWN is OFF and PACKAGE each suite's, such as
# "qemu-user-static on SUITE, SUITE or qemu-user on SUITE".
function(guarded_demo_package_of command suite package known)
    set(${known} ON PARENT_SCOPE)
    if(NOT suite STREQUAL "")
        guarded_demo_suite_package_of("${command}" "${suite}" first)
        set(${package} "${first}" PARENT_SCOPE)
        return()
    endif()
    # Each suite's, suites with the same package together, in the table's order.
    guarded_demo_suites(suites)
    set(names "")
    foreach(each IN LISTS suites)
        guarded_demo_suite_package_of("${command}" "${each}" first)
        if(NOT first)
            continue()
        endif()
        if(NOT first IN_LIST names)
            list(APPEND names "${first}")
        endif()
        string(MAKE_C_IDENTIFIER "${first}" key)
        list(APPEND suites_of_${key} "${each}")
    endforeach()
    set(every "")
    foreach(name IN LISTS names)
        string(MAKE_C_IDENTIFIER "${name}" key)
        list(JOIN suites_of_${key} ", " for)
        list(APPEND every "${name} on ${for}")
    endforeach()
    list(LENGTH names count)
    list(LENGTH suites suite_count)
    list(LENGTH suites_of_${key} first_count)
    if(count EQUAL 1 AND first_count EQUAL suite_count)
        set(every "${names}")
    else()
        list(JOIN every " or " every)
    endif()
    set(${package} "${every}" PARENT_SCOPE)
    set(${known} OFF PARENT_SCOPE)
endfunction()

# guarded_demo_missing_programs(RESULT [OTHERWISE TEXT] PROGRAM[:PACKAGE]...):
# in RESULT, the one message about the PROGRAMs (names on PATH, or paths)
# that are missing, or nothing where none is: it names each one's Debian
# package on this suite (PACKAGE, or guarded_demo_package_of's) and the
# command that installs them; where the suite has no package of one, it
# says so, and TEXT, the way round. Configure and the scripts say it alike.
function(guarded_demo_missing_programs result)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" OTHERWISE "")
    guarded_demo_this_suite(suite)
    set(missing "")
    set(packages "")
    set(unpackaged OFF)
    foreach(tool IN LISTS arg_UNPARSED_ARGUMENTS)
        # TOOL or TOOL:PACKAGE (an empty match leaves CMAKE_MATCH_2 unset).
        set(program "${tool}")
        set(package "")
        if(tool MATCHES "^([^:]*):(.*)$")
            set(program "${CMAKE_MATCH_1}")
            set(package "${CMAKE_MATCH_2}")
        endif()
        # find_program searches only where its variable is unset.
        unset(found)
        find_program(found NAMES "${program}" NO_CACHE)
        if(found)
            continue()
        endif()
        set(known ON)
        if(package STREQUAL "")
            get_filename_component(name "${program}" NAME)
            guarded_demo_package_of("${name}" "${suite}" package known)
        endif()
        if(package STREQUAL "")
            string(STRIP "Debian ${suite}" debian)
            list(APPEND missing "${program} (${debian} has no package of it)")
            set(unpackaged ON)
        else()
            list(APPEND missing "${program} (Debian package ${package})")
            if(known)
                list(APPEND packages "${package}")
            endif()
        endif()
    endforeach()
    set(${result} "" PARENT_SCOPE)
    if(missing STREQUAL "")
        return()
    endif()
    list(JOIN missing ", " missing)
    set(install "")
    if(packages)
        list(REMOVE_DUPLICATES packages)
        list(JOIN packages " " packages)
        set(install " Install: apt-get install --no-install-recommends ${packages}.")
    endif()
    if(unpackaged AND DEFINED arg_OTHERWISE)
        string(APPEND install " Without it: ${arg_OTHERWISE}.")
    endif()
    set(${result} "needs ${missing}, which this machine lacks.${install} tools/packages.txt lists each task's packages."
        PARENT_SCOPE)
endfunction()

# guarded_demo_require_programs(WHAT [OTHERWISE TEXT] PROGRAM[:PACKAGE]...):
# stops configure, in one line that says WHAT needs them, unless every
# PROGRAM is there (guarded_demo_missing_programs). For the tools a build
# runs only late, in a test or in packaging, and for the compilers, before
# CMake's own search for them, whose error names no package.
function(guarded_demo_require_programs what)
    guarded_demo_missing_programs(missing ${ARGN})
    if(missing)
        # The leading space keeps CMake from wrapping the message: one line.
        message(FATAL_ERROR " guarded-demo: ${what} ${missing}")
    endif()
endfunction()

# guarded_demo_require_compiler(): before project(), stops where the C++
# compiler named for it is missing: CMAKE_TOOLCHAIN_FILE's, read here in a
# scope of its own, or else CMAKE_CXX_COMPILER's (the command line's or a
# preset's, as the clang preset's clang++). An error in the toolchain file
# itself, inside project(), would be followed by CMake's own about the
# build program, which it looks for only after reading that file. Only this
# project's toolchain files are read here, which set variables and nothing
# more; and nothing is checked where a parent project has found its
# compiler already.
function(guarded_demo_require_compiler)
    if(DEFINED CMAKE_CXX_COMPILER_ID)
        return()
    endif()
    set(what "This build (CMAKE_CXX_COMPILER)")
    if(CMAKE_TOOLCHAIN_FILE)
        # A relative name is the build folder's, else the source's, as
        # CMake reads it.
        set(file "${CMAKE_TOOLCHAIN_FILE}")
        if(NOT IS_ABSOLUTE "${file}")
            set(file "${CMAKE_BINARY_DIR}/${CMAKE_TOOLCHAIN_FILE}")
            if(NOT EXISTS "${file}")
                set(file "${CMAKE_SOURCE_DIR}/${CMAKE_TOOLCHAIN_FILE}")
            endif()
        endif()
        get_filename_component(own "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/toolchains" REALPATH)
        get_filename_component(folder "${file}" DIRECTORY)
        get_filename_component(folder "${folder}" REALPATH)
        if(NOT folder STREQUAL own OR NOT EXISTS "${file}")
            return()
        endif()
        include("${file}")
        file(RELATIVE_PATH toolchain "${CMAKE_CURRENT_SOURCE_DIR}" "${file}")
        set(what "This build (the toolchain file ${toolchain})")
    endif()
    if(NOT DEFINED CMAKE_CXX_COMPILER)
        return()
    endif()
    # A target that this suite leaves out (cmake/suites.txt) stops here,
    # whether its compiler is installed or not: that, and where it builds,
    # rather than a package to install.
    if(GUARDED_DEMO_TARGET)
        guarded_demo_this_suite(suite)
        guarded_demo_target_left_out("${GUARDED_DEMO_TARGET}" "${suite}" why)
        if(why)
            guarded_demo_target_suites("${GUARDED_DEMO_TARGET}" suites)
            list(JOIN suites ", " suites)
            find_program(compiler NAMES "${CMAKE_CXX_COMPILER}" NO_CACHE)
            if(NOT compiler)
                set(needs "needs ${CMAKE_CXX_COMPILER} (Debian ${suite} has no package of it), which this machine lacks")
            else()
                set(needs "builds ${GUARDED_DEMO_TARGET}, which Debian ${suite} leaves out")
            endif()
            message(FATAL_ERROR " guarded-demo: ${what} ${needs}: ${why}. Build this target on Debian ${suites}, as "
                                "cmake/suites.txt says.")
        endif()
    endif()
    guarded_demo_require_programs("${what}" "${CMAKE_CXX_COMPILER}")
endfunction()

# guarded_demo_require_emulator(): stops where the program of a cross
# build's CMAKE_CROSSCOMPILING_EMULATOR, which runs its tests, is missing.
# Where the package that would have it is installed, and has no program of
# that name, installing it cannot help: the line names the qemu= key of
# the target's row instead, and the programs of the package whose names
# come nearest (the longest start in common).
function(guarded_demo_require_emulator)
    # A native build has no emulator, and no such variable.
    if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
        return()
    endif()
    set(what "Running this cross build's tests")
    guarded_demo_emulator_program("${CMAKE_CROSSCOMPILING_EMULATOR}" program)
    if(NOT program)
        return()
    endif()
    find_program(found NAMES "${program}" NO_CACHE)
    find_program(dpkg_query dpkg-query NO_CACHE)
    # Only a Linux target's emulator is qemu's, named by the row.
    set(row_TOOLCHAIN "")
    if(GUARDED_DEMO_TARGET)
        guarded_demo_target(PRESET "${GUARDED_DEMO_TARGET}" row)
    endif()
    if(NOT found AND GUARDED_DEMO_TARGET AND NOT row_TOOLCHAIN AND dpkg_query)
        guarded_demo_this_suite(suite)
        get_filename_component(name "${program}" NAME)
        guarded_demo_package_of("${name}" "${suite}" package known)
        execute_process(COMMAND "${dpkg_query}" -W -f=\${Status} "${package}" OUTPUT_VARIABLE status ERROR_QUIET)
        if(known AND status MATCHES "install ok installed")
            execute_process(COMMAND "${dpkg_query}" -L "${package}" OUTPUT_VARIABLE files ERROR_QUIET)
            string(REGEX MATCHALL "/usr/bin/[^\n]+" files "${files}")
            set(nearest "")
            set(longest 0)
            set(listed OFF)
            string(REGEX REPLACE "-static$" "" name "${name}")
            string(LENGTH "${name}" length)
            foreach(file IN LISTS files)
                get_filename_component(candidate "${file}" NAME)
                string(REGEX REPLACE "-static$" "" candidate "${candidate}")
                if(candidate STREQUAL name)
                    # There, but not to be run: the package is what to install.
                    set(listed ON)
                endif()
                set(common 0)
                while(common LESS length)
                    math(EXPR next "${common} + 1")
                    string(SUBSTRING "${name}" 0 ${next} a)
                    string(SUBSTRING "${candidate}" 0 ${next} b)
                    if(NOT a STREQUAL b)
                        break()
                    endif()
                    set(common ${next})
                endwhile()
                if(common GREATER longest)
                    set(longest ${common})
                    set(nearest "${candidate}")
                elseif(common EQUAL longest AND longest GREATER 0)
                    list(APPEND nearest "${candidate}")
                endif()
            endforeach()
            list(JOIN nearest ", " nearest)
            if(NOT listed)
                message(FATAL_ERROR " guarded-demo: ${what} needs ${name}, which ${package}, installed, has not: name "
                                    "the emulator of this CPU in the key qemu= of the row of ${GUARDED_DEMO_TARGET} in "
                                    "cmake/targets.txt, one of those it has that come nearest: ${nearest}.")
            endif()
        endif()
    endif()
    guarded_demo_require_programs("${what}" OTHERWISE "leave the tests out with -DGUARDED_DEMO_TESTS=OFF" "${program}")
endfunction()

# The script's answer, once.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND NOT guarded_demo_answering)
    set(guarded_demo_answering ON)
    set(arguments "")
    math(EXPR last "${CMAKE_ARGC} - 1")
    if(last GREATER 4)
        foreach(index RANGE 5 ${last})
            list(APPEND arguments "${CMAKE_ARGV${index}}")
        endforeach()
    endif()
    if(CMAKE_ARGV3 STREQUAL "packages" AND DEFINED CMAKE_ARGV4)
        guarded_demo_suite_packages("${CMAKE_ARGV4}" packages ${arguments})
        guarded_demo_print("${packages}")
    elseif(CMAKE_ARGV3 STREQUAL "missing")
        guarded_demo_missing_programs(missing ${CMAKE_ARGV4} ${arguments})
        guarded_demo_print("${missing}")
    elseif(CMAKE_ARGV3 STREQUAL "package-of" AND DEFINED CMAKE_ARGV4)
        guarded_demo_this_suite(suite)
        guarded_demo_package_of("${CMAKE_ARGV4}" "${suite}" package known)
        guarded_demo_print("${package}")
    else()
        message(FATAL_ERROR " guarded-demo: usage: cmake -P cmake/RequirePrograms.cmake packages SUITE [TASK...]|"
                            "missing [OTHERWISE TEXT] PROGRAM[:PACKAGE]...|package-of COMMAND")
    endif()
endif()
