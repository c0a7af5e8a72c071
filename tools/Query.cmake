# cmake -P tools/Query.cmake QUERY [ARGUMENT...]
#
# The scripts' one way to the project's tables and presets: CMake reads
# them (cmake/targets.txt, cmake/suites.txt, tools/packages.txt,
# CMakePresets.json), and a script asks here rather than parse them again.
# Each query prints its answer on standard output, one item a line; an
# error is one line on standard error, and a non-zero status.
#
# configure: the name of every visible configure preset.
#
# workflows: the name of every workflow preset.
#
# cross: the preset of every Linux target of cmake/targets.txt other than
# the build machine's that this suite does not leave out; for each that it
# leaves out, a line on standard error that says why.
#
# targets: one line for each visible configure preset that builds with a
# toolchain file of its own, that is for every target other than the build
# machine's own g++:
#
#   PRESET|TOOLCHAIN FILE|SYSTEM|PROCESSOR|EMULATOR|GOOGLETEST SOURCE|TARGET|RUNNER|COMPILER|LEFT OUT
#
# SYSTEM and PROCESSOR are the toolchain's CMAKE_SYSTEM_NAME and
# CMAKE_SYSTEM_PROCESSOR (empty for a native one), EMULATOR its
# CMAKE_CROSSCOMPILING_EMULATOR with spaces between the words (empty where
# the programs run natively), GOOGLETEST SOURCE the preset's
# FETCHCONTENT_SOURCE_DIR_GOOGLETEST, its own or inherited (empty if none),
# TARGET its GUARDED_DEMO_TARGET, its row of cmake/targets.txt (empty for
# a preset of no row's), RUNNER the program the emulator runs, COMPILER
# the toolchain's C++ compiler, and LEFT OUT why this suite leaves the
# target out (empty where it builds it).
#
# suite: this system's Debian suite, a row of cmake/suites.txt; nothing on
# a system that is not Debian; on a Debian suite with no row, the one line
# that says what to add.
#
# suites: every suite of cmake/suites.txt.
#
# suite-row SUITE: the fields of SUITE's row of cmake/suites.txt, as the
# row writes them (FIELD=VALUE, "-" for none), for a row made from it.
#
# packages SUITE [TASK...]: the Debian packages of every TASK of
# tools/packages.txt (default: every task) on SUITE, with the cross
# compilers of the targets for the task cross.
#
# package-of COMMAND: the package that has COMMAND on this suite; nothing
# where it has none.
#
# missing [--otherwise TEXT] PROGRAM[:PACKAGE]...: the one message, "needs
# ..., which this machine lacks. ...", about the PROGRAMs that are
# missing (cmake/RequirePrograms.cmake), or nothing where none is.
#
# left-out PRESET [SUITE]: why SUITE (default this system's) leaves out the
# target PRESET, or nothing where it builds it.
#
# compilers-left-out SUITE: for each Linux target that SUITE leaves out,
# PRESET COMPILER, its cross compiler's command.
#
# architecture ARCH: BITS ENDIAN TRIPLET of the Debian architecture ARCH, as
# dpkg-architecture gives them.
#
# The presets are those of CMakePresets.json and of the files it includes.

cmake_policy(VERSION 3.25)
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(what "${CMAKE_ARGV3}")
# The query's arguments.
set(arguments "")
math(EXPR last "${CMAKE_ARGC} - 1")
if(last GREATER 3)
    foreach(index RANGE 4 ${last})
        list(APPEND arguments "${CMAKE_ARGV${index}}")
    endforeach()
endif()
include("${source_dir}/cmake/RequirePrograms.cmake")

# CMakePresets.json and every file it includes, each once, in the order
# CMake reads them: a file, then its includes (named relative to it).
set(preset_files "")
function(read_presets file)
    if(file IN_LIST preset_files)
        return()
    endif()
    set(files ${preset_files} "${file}")
    file(READ "${file}" json)
    get_filename_component(folder "${file}" DIRECTORY)
    string(JSON count ERROR_VARIABLE none LENGTH "${json}" include)
    if(NOT none AND count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON included GET "${json}" include ${index})
            set(preset_files ${files})
            read_presets("${folder}/${included}")
            set(files ${preset_files})
        endforeach()
    endif()
    set(preset_files ${files} PARENT_SCOPE)
endfunction()
read_presets("${source_dir}/CMakePresets.json")
set(presets_of_files "")
foreach(file IN LISTS preset_files)
    file(READ "${file}" json)
    # A list of JSON texts: their ";" kept apart from the list's.
    string(REPLACE ";" "\\;" json "${json}")
    list(APPEND presets_of_files "${json}")
endforeach()

# message() writes to standard error; this is the script's output. A list
# is printed one item a line.
function(print lines)
    list(JOIN lines "\n" text)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${text}")
endfunction()

# The names of the visible presets of KIND (configurePresets,
# workflowPresets), in the file's order, in `result`.
function(visible_presets kind result)
    set(names "")
    foreach(presets IN LISTS presets_of_files)
        string(JSON count ERROR_VARIABLE none LENGTH "${presets}" ${kind})
        if(none OR count EQUAL 0)
            continue()
        endif()
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON hidden ERROR_VARIABLE no_hidden GET "${presets}" ${kind} ${index} hidden)
            if(no_hidden OR NOT hidden)
                string(JSON name GET "${presets}" ${kind} ${index} name)
                list(APPEND names "${name}")
            endif()
        endforeach()
    endforeach()
    set(${result} "${names}" PARENT_SCOPE)
endfunction()

# The configure preset called NAME, hidden or not, as JSON, in `result`.
function(configure_preset name result)
    foreach(presets IN LISTS presets_of_files)
        string(JSON count ERROR_VARIABLE none LENGTH "${presets}" configurePresets)
        if(none OR count EQUAL 0)
            continue()
        endif()
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON preset GET "${presets}" configurePresets ${index})
            string(JSON preset_name GET "${preset}" name)
            if(preset_name STREQUAL name)
                set(${result} "${preset}" PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
    message(FATAL_ERROR "no configure preset ${name}")
endfunction()

# The cache variable VARIABLE of PRESET (JSON), its own or inherited, in `result`.
function(preset_cache_variable preset variable result)
    string(JSON value ERROR_VARIABLE missing GET "${preset}" cacheVariables "${variable}")
    if(NOT missing)
        set(${result} "${value}" PARENT_SCOPE)
        return()
    endif()
    set(${result} "" PARENT_SCOPE)
    string(JSON inherits ERROR_VARIABLE missing GET "${preset}" inherits)
    if(missing)
        return()
    endif()
    string(JSON type TYPE "${preset}" inherits)
    if(type STREQUAL "STRING")
        set(parents "${inherits}")
    else()
        set(parents "")
        string(JSON count LENGTH "${inherits}")
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON parent GET "${inherits}" ${index})
            list(APPEND parents "${parent}")
        endforeach()
    endif()
    # The first preset named in inherits wins, as CMake resolves it.
    foreach(parent IN LISTS parents)
        configure_preset("${parent}" parent_preset)
        preset_cache_variable("${parent_preset}" "${variable}" value)
        if(NOT value STREQUAL "")
            set(${result} "${value}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

function(print_target preset toolchain)
    string(JSON name GET "${preset}" name)
    # The row of cmake/targets.txt that the preset names, which its
    # toolchain file reads.
    preset_cache_variable("${preset}" GUARDED_DEMO_TARGET GUARDED_DEMO_TARGET)
    include("${toolchain}")
    set(emulator "")
    if(DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
        list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    endif()
    set(system "")
    if(DEFINED CMAKE_SYSTEM_NAME)
        set(system "${CMAKE_SYSTEM_NAME}")
    endif()
    set(processor "")
    if(DEFINED CMAKE_SYSTEM_PROCESSOR)
        set(processor "${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    preset_cache_variable("${preset}" FETCHCONTENT_SOURCE_DIR_GOOGLETEST googletest)
    guarded_demo_emulator_program("${CMAKE_CROSSCOMPILING_EMULATOR}" runner)
    file(RELATIVE_PATH relative "${source_dir}" "${toolchain}")
    guarded_demo_this_suite(suite)
    guarded_demo_target_left_out("${name}" "${suite}" why)
    set(line "${name}|${relative}|${system}|${processor}|${emulator}|${googletest}|${GUARDED_DEMO_TARGET}|${runner}")
    print("${line}|${CMAKE_CXX_COMPILER}|${why}")
endfunction()

if(what STREQUAL "configure" OR what STREQUAL "workflows")
    set(kind configurePresets)
    if(what STREQUAL "workflows")
        set(kind workflowPresets)
    endif()
    visible_presets(${kind} names)
    foreach(name IN LISTS names)
        print("${name}")
    endforeach()
elseif(what STREQUAL "targets")
    visible_presets(configurePresets names)
    foreach(name IN LISTS names)
        configure_preset("${name}" preset)
        string(JSON toolchain ERROR_VARIABLE no_toolchain GET "${preset}" toolchainFile)
        if(NOT no_toolchain)
            string(REPLACE "\${sourceDir}" "${source_dir}" toolchain "${toolchain}")
            print_target("${preset}" "${toolchain}")
        endif()
    endforeach()
elseif(what STREQUAL "cross")
    guarded_demo_this_suite(suite)
    guarded_demo_target_rows(rows)
    set(building "")
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" words "${row}")
        list(GET words 0 name)
        guarded_demo_target(PRESET "${name}" target)
        if(name STREQUAL "-" OR target_TOOLCHAIN)
            continue()
        endif()
        guarded_demo_target_left_out("${name}" "${suite}" why)
        if(why)
            message("${name}: left out: ${why} (cmake/suites.txt)")
        else()
            list(APPEND building "${name}")
        endif()
    endforeach()
    print("${building}")
elseif(what STREQUAL "suite")
    guarded_demo_this_suite(suite)
    if(suite)
        print("${suite}")
    endif()
elseif(what STREQUAL "suites")
    guarded_demo_suites(suites)
    print("${suites}")
elseif(what STREQUAL "suite-row" AND arguments)
    set(fields "")
    foreach(field IN LISTS GUARDED_DEMO_SUITE_FIELDS)
        guarded_demo_suite_field("${arguments}" ${field} value)
        list(JOIN value "," value)
        if(value STREQUAL "")
            set(value "-")
        endif()
        list(APPEND fields "${field}=${value}")
    endforeach()
    list(JOIN fields " " fields)
    print("${fields}")
elseif(what STREQUAL "packages" AND arguments)
    list(POP_FRONT arguments suite)
    guarded_demo_suite_packages("${suite}" packages ${arguments})
    print("${packages}")
elseif(what STREQUAL "package-of" AND arguments)
    guarded_demo_this_suite(suite)
    guarded_demo_package_of("${arguments}" "${suite}" package known)
    if(package)
        print("${package}")
    endif()
elseif(what STREQUAL "missing")
    guarded_demo_missing_programs(missing ${arguments})
    if(missing)
        print("${missing}")
    endif()
elseif(what STREQUAL "left-out" AND arguments)
    list(POP_FRONT arguments preset)
    if(arguments)
        set(suite "${arguments}")
    else()
        guarded_demo_this_suite(suite)
    endif()
    guarded_demo_target_left_out("${preset}" "${suite}" why)
    if(why)
        print("${why}")
    endif()
elseif(what STREQUAL "compilers-left-out" AND arguments)
    guarded_demo_target_rows(rows)
    set(lines "")
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" words "${row}")
        list(GET words 0 name)
        guarded_demo_target(PRESET "${name}" target)
        guarded_demo_target_left_out("${name}" "${arguments}" why)
        if(why AND NOT target_TOOLCHAIN AND NOT target_ARCH STREQUAL "-")
            guarded_demo_debian_architecture("${target_ARCH}" GNU_TYPE triplet)
            list(APPEND lines "${name} ${triplet}-g++")
        endif()
    endforeach()
    if(lines)
        print("${lines}")
    endif()
elseif(what STREQUAL "architecture" AND arguments)
    foreach(variable ARCH_BITS ARCH_ENDIAN GNU_TYPE)
        guarded_demo_debian_architecture("${arguments}" ${variable} ${variable})
    endforeach()
    print("${ARCH_BITS} ${ARCH_ENDIAN} ${GNU_TYPE}")
else()
    message(FATAL_ERROR "usage: cmake -P tools/Query.cmake configure|targets|workflows|cross|suite|suites|"
                        "suite-row SUITE|packages SUITE [TASK...]|package-of COMMAND|missing PROGRAM...|left-out PRESET [SUITE]|"
                        "compilers-left-out SUITE|architecture ARCH")
endif()
