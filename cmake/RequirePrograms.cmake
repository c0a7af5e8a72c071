# guarded_demo_require_programs(WHAT [OTHERWISE TEXT] PROGRAM[:PACKAGE]...):
# stops configure unless every PROGRAM (a name on PATH, or a path) is
# there, in one line that names WHAT needs them, each missing one's Debian
# package on this suite (PACKAGE, or guarded_demo_package_of's) and the
# command that installs them; where the suite has no package of one, it
# says so, and TEXT, the way round. For the tools a build runs only late,
# in a test or in packaging, and for the compilers, before CMake's own
# search for them, whose error names no package.
function(guarded_demo_require_programs what)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" OTHERWISE "")
    guarded_demo_suite(suite)
    set(missing "")
    set(packages "")
    set(unpackaged OFF)
    foreach(tool IN LISTS arg_UNPARSED_ARGUMENTS)
        string(REGEX MATCH "^([^:]*):?(.*)$" _ "${tool}")
        set(program "${CMAKE_MATCH_1}")
        set(package "${CMAKE_MATCH_2}")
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
            list(APPEND missing "${program} (Debian ${suite} has no package of it)")
            set(unpackaged ON)
        else()
            list(APPEND missing "${program} (Debian package ${package})")
            if(known)
                list(APPEND packages "${package}")
            endif()
        endif()
    endforeach()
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
    # The leading space keeps CMake from wrapping the message: one line.
    message(FATAL_ERROR " guarded-demo: ${what} needs ${missing}, which this machine lacks.${install} "
                        "BUILDING.md lists each task's packages.")
endfunction()

# guarded_demo_suite(RESULT): the Debian suite this system is
# (VERSION_CODENAME in /etc/os-release), such as bookworm; empty where it
# names none.
function(guarded_demo_suite result)
    set(suite "")
    if(EXISTS /etc/os-release)
        file(STRINGS /etc/os-release suite REGEX "^VERSION_CODENAME=")
        string(REGEX REPLACE "^VERSION_CODENAME=\"?([^\"]*)\"?$" "\\1" suite "${suite}")
    endif()
    set(${result} "${suite}" PARENT_SCOPE)
endfunction()

# guarded_demo_package_of(COMMAND SUITE PACKAGE KNOWN): in PACKAGE, the
# Debian package that has COMMAND on SUITE, from the command lines of
# tools/packages.txt, or the command's own name where none names it; empty
# where SUITE has no package of it. For a suite the list does not know,
# KNOWN is OFF and PACKAGE each suite's ("qemu-user-static on bookworm,
# trixie or qemu-user on forky").
function(guarded_demo_package_of command suite package known)
    set(list "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/packages.txt")
    file(STRINGS "${list}" suites REGEX "^suites: ")
    string(REPLACE "suites: " "" suites "${suites}")
    separate_arguments(suites UNIX_COMMAND "${suites}")
    set(${known} ON PARENT_SCOPE)
    set(${package} "${command}" PARENT_SCOPE)
    # The first line that names the command is its line; a * in a name
    # stands for any text, and in the packages for the text it stood for.
    file(STRINGS "${list}" lines REGEX "^command ")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^command ([^:]*): (.*)$" _ "${line}")
        separate_arguments(names UNIX_COMMAND "${CMAKE_MATCH_1}")
        set(packages "${CMAKE_MATCH_2}")
        set(named OFF)
        foreach(name IN LISTS names)
            if(name STREQUAL command)
                set(named ON)
            elseif(name MATCHES "\\*")
                string(FIND "${name}" "*" star)
                string(SUBSTRING "${name}" 0 ${star} head)
                math(EXPR after "${star} + 1")
                string(SUBSTRING "${name}" ${after} -1 tail)
                string(LENGTH "${command}" length)
                string(LENGTH "${head}" head_length)
                string(LENGTH "${tail}" tail_length)
                math(EXPR middle "${length} - ${head_length} - ${tail_length}")
                if(middle GREATER 0)
                    string(SUBSTRING "${command}" 0 ${head_length} start)
                    math(EXPR end "${length} - ${tail_length}")
                    string(SUBSTRING "${command}" ${end} -1 finish)
                    if(start STREQUAL head AND finish STREQUAL tail)
                        string(SUBSTRING "${command}" ${head_length} ${middle} text)
                        string(REPLACE "*" "${text}" packages "${packages}")
                        set(named ON)
                    endif()
                endif()
            endif()
        endforeach()
        if(NOT named)
            continue()
        endif()
        separate_arguments(candidates UNIX_COMMAND "${packages}")
        set(every "")
        foreach(candidate IN LISTS candidates)
            if(NOT candidate MATCHES "@")
                set(${package} "${candidate}" PARENT_SCOPE)
                return()
            endif()
            string(REGEX MATCH "^([^@]*)@(.*)$" _ "${candidate}")
            set(name "${CMAKE_MATCH_1}")
            string(REPLACE "," ";" for "${CMAKE_MATCH_2}")
            if(suite IN_LIST for)
                set(${package} "${name}" PARENT_SCOPE)
                return()
            endif()
            list(JOIN for ", " for)
            list(APPEND every "${name} on ${for}")
        endforeach()
        if(suite IN_LIST suites)
            set(${package} "" PARENT_SCOPE)
        else()
            list(JOIN every " or " every)
            set(${package} "${every}" PARENT_SCOPE)
            set(${known} OFF PARENT_SCOPE)
        endif()
        return()
    endforeach()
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
    # A target whose compiler this suite does not package (the toolchain
    # names the suites that do): that, rather than a package to install.
    find_program(compiler NAMES "${CMAKE_CXX_COMPILER}" NO_CACHE)
    guarded_demo_suite(suite)
    if(NOT compiler AND GUARDED_DEMO_COMPILER_SUITES AND NOT suite IN_LIST GUARDED_DEMO_COMPILER_SUITES)
        list(JOIN GUARDED_DEMO_COMPILER_SUITES ", " suites)
        message(FATAL_ERROR " guarded-demo: ${what} needs ${CMAKE_CXX_COMPILER} (Debian ${suite} has no package of it), "
                            "which this machine lacks. Without it: build this target on Debian ${suites}, as "
                            "cmake/targets.txt says. BUILDING.md lists each task's packages.")
    endif()
    guarded_demo_require_programs("${what}" "${CMAKE_CXX_COMPILER}")
endfunction()

# guarded_demo_require_emulator(): stops where the program of a cross
# build's CMAKE_CROSSCOMPILING_EMULATOR, which runs its tests, is missing:
# its first word after env, env's options (-u NAME and the like) and its
# variables.
function(guarded_demo_require_emulator)
    set(option_argument OFF)
    foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
        if(option_argument)
            set(option_argument OFF)
        elseif(word STREQUAL "-u" OR word STREQUAL "--unset")
            set(option_argument ON)
        elseif(NOT word STREQUAL "env" AND NOT word MATCHES "^-" AND NOT word MATCHES "^[A-Za-z_][A-Za-z0-9_]*=")
            guarded_demo_require_programs("Running this cross build's tests" OTHERWISE
                                          "leave the tests out with -DGUARDED_DEMO_TESTS=OFF" "${word}")
            return()
        endif()
    endforeach()
endfunction()
