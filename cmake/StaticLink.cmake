# guarded_demo_link_statically(PROGRAM [LIBRARY...])
#
# Links the executable PROGRAM with the best fully static link the toolchain
# has, prints the link it chose, and keeps that text in the cache entry
# GUARDED_DEMO_STATIC_LINK (empty where there is none), where the scripts
# read it. The choices, in order of preference, are listed in BUILDING.md
# ("The static link"), and why they are made in doc/performance.md.
#
# Every flag is probed with the linker's warnings made fatal: a GNU linker
# that does not know a -z keyword only warns and ignores it, and the link it
# printed would not be the link it made. The switch goes first, since GNU ld
# checks -z keywords as it reads them. The LIBRARY targets are this
# project's static libraries linked into PROGRAM; a static PIE needs them
# compiled position-independent too.

include(CheckLinkerFlag)

# On MinGW every executable of this project is linked with -static, whether
# or not GUARDED_DEMO_STATIC asks for it: libstdc++, libgcc and winpthread
# are linked in, so that each .exe, the tests' too, imports only Windows'
# own DLLs and runs from wherever it lies, natively or under wine, with no
# runtime DLL to copy beside it or to install. A directory property of the
# folder that includes this file: it reaches the executables of this
# project and not those of a parent project that adds it.
if(MINGW)
    # Probed with the linker's warnings fatal, and keyed as the probes below.
    set(CMAKE_REQUIRED_QUIET ON)
    guarded_demo_probe_key(probes)
    check_linker_flag(CXX "LINKER:--fatal-warnings;-static" GUARDED_DEMO_LINKS_STATIC_${probes})
    unset(CMAKE_REQUIRED_QUIET)
    if(NOT GUARDED_DEMO_LINKS_STATIC_${probes})
        message(FATAL_ERROR " guarded-demo: this MinGW toolchain cannot link a program with -static, and its programs "
                            "would then need the compiler's runtime DLLs beside them; install its static libraries "
                            "(libstdc++, libgcc and winpthread)")
    endif()
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-static>")
    unset(probes)
endif()

# guarded_demo_order_startup(PROGRAM OPTIONS PIE)
#
# Links PROGRAM in the order of its start-up: the build links the same
# sources with the same link OPTIONS (position-independent where PIE is ON)
# into PROGRAM-unordered, traces that with tools/startup-order.sh, and
# links PROGRAM with lld's --symbol-ordering-file of the order it wrote,
# startup-order.txt in the top of the build folder (HACKING.md, "The
# start-up order"). The property GUARDED_DEMO_STARTUP_ORDER of PROGRAM
# names that file, for the tests.
function(guarded_demo_order_startup target options pie)
    get_target_property(sources ${target} SOURCES)
    get_target_property(links ${target} LINK_LIBRARIES)
    add_executable(${target}-unordered EXCLUDE_FROM_ALL ${sources})
    target_link_libraries(${target}-unordered PRIVATE ${links})
    if(pie)
        set_property(TARGET ${target}-unordered PROPERTY POSITION_INDEPENDENT_CODE ON)
    endif()
    target_link_options(${target}-unordered PRIVATE ${options})

    set(order "${PROJECT_BINARY_DIR}/startup-order.txt")
    set(tools "${PROJECT_SOURCE_DIR}/tools")
    add_custom_command(
        OUTPUT "${order}"
        COMMAND bash "${tools}/startup-order.sh" "$<TARGET_FILE:${target}-unordered>"
                "$<TARGET_FILE:guarded-demo-startup-trace>" "${order}"
        DEPENDS ${target}-unordered guarded-demo-startup-trace "${tools}/startup-order.sh" "${tools}/cpus.sh"
                "${tools}/lib.sh"
        COMMENT "Tracing the start-up of ${target} for the order of its link"
        VERBATIM)
    add_custom_target(${target}-traced-order DEPENDS "${order}")
    add_dependencies(${target} ${target}-traced-order)
    # The order names functions of the program linked from the same
    # sources and options, so lld finds every one: a warning that it does
    # not would say that the trace and the link disagree, and is kept.
    target_link_options(${target} PRIVATE "LINKER:--symbol-ordering-file=${order}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${order}")
    set_property(TARGET ${target} PROPERTY GUARDED_DEMO_STARTUP_ORDER "${order}")
endfunction()

# guarded_demo_check_static(RESULT KEY OPTIONS...): links a C++ program with
# the link OPTIONS, its objects position-independent, and reads what the
# link made with the toolchain's readelf: in RESULT, empty where it starts
# on its own (no program interpreter, no shared library needed), else what
# it has that a static program has not. A toolchain may take an option and
# ignore it, as alpha's g++ does -static-pie, making a dynamic program.
# Cached under KEY, as the probes are; where there is no readelf, the link
# is taken for what it asked.
function(guarded_demo_check_static result key)
    if(DEFINED CACHE{${key}})
        set(${result} "$CACHE{${key}}" PARENT_SCOPE)
        return()
    endif()
    set(made "")
    if(CMAKE_READELF)
        set(folder "${PROJECT_BINARY_DIR}/CMakeFiles/guarded-demo-static-check")
        file(WRITE "${folder}/main.cpp" "#include <cstdio>\nint main() { std::puts(\"static\"); }\n")
        set(program "${folder}/program${CMAKE_EXECUTABLE_SUFFIX}")
        file(REMOVE "${program}")
        try_compile(linked "${folder}/build" "${folder}/main.cpp" COMPILE_DEFINITIONS ${CMAKE_CXX_COMPILE_OPTIONS_PIE}
                    LINK_OPTIONS ${ARGN} COPY_FILE "${program}" OUTPUT_VARIABLE log)
        if(NOT linked)
            set(made "no program: it does not link")
        else()
            execute_process(COMMAND "${CMAKE_READELF}" --program-headers --dynamic "${program}" OUTPUT_VARIABLE headers
                            RESULT_VARIABLE failed)
            if(failed)
                set(made "no program that readelf can read")
            elseif(headers MATCHES "INTERP")
                set(made "a program interpreter")
            elseif(headers MATCHES "\\(NEEDED\\)")
                set(made "shared libraries to load")
            endif()
        endif()
    endif()
    set(${key} "${made}" CACHE INTERNAL "What a static link with these options made beyond a static program")
    set(${result} "${made}" PARENT_SCOPE)
endfunction()

function(guarded_demo_link_statically target)
    set(libraries ${ARGN})
    set(fatal "LINKER:--fatal-warnings")
    # A probe that fails is a choice not taken, not an error: the one line
    # printed at the end says what was chosen.
    set(CMAKE_REQUIRED_QUIET ON)
    # Each probe's answer is cached under a name keyed to what it depends
    # on (guarded_demo_probe_key, ProjectFlags.cmake).
    guarded_demo_probe_key(probes)
    if(MINGW)
        # Every MinGW executable has it already (above).
        set(chosen "-static (imports only Windows system DLLs)")
    elseif(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        # lld lays out the functions a run executes side by side, in the
        # order that the build traces from the program it links (below), so
        # that start-up touches a few pages of code instead of a few dozen.
        # lld is chosen here only when the build has not named a linker of
        # its own, and only for that: where the order cannot be traced, the
        # toolchain's own linker links, whose static links every target's
        # C library is made for (lld 19, Debian 13's, links a loongarch64
        # static PIE that dies at start-up, before its first system call).
        # The order is traced by running the program, so only where it
        # runs, natively, on a processor the tracer knows: where
        # CMakeLists.txt has the tracer.
        set(traceable OFF)
        if(TARGET guarded-demo-startup-trace AND CMAKE_HOST_UNIX)
            set(traceable ON)
        endif()
        # The probe needs an order to read: an empty one asks the same of
        # the linker.
        set(probe_order "${PROJECT_BINARY_DIR}/CMakeFiles/guarded-demo-empty-order.txt")
        file(WRITE "${probe_order}" "")
        set(probe_order_options "LINKER:--symbol-ordering-file=${probe_order}")
        set(linker "")
        set(unordered "")
        set(orderable OFF)
        if(CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=lld")
            check_linker_flag(CXX "${fatal};${probe_order_options}" GUARDED_DEMO_LINKS_ORDERED_${probes})
            set(orderable ${GUARDED_DEMO_LINKS_ORDERED_${probes}})
        elseif(NOT traceable)
            # Set below: the order is traced only where the program runs.
        elseif(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
            check_linker_flag(CXX "${fatal};-fuse-ld=lld;${probe_order_options}" GUARDED_DEMO_LINKS_ORDERED_${probes})
            set(orderable ${GUARDED_DEMO_LINKS_ORDERED_${probes}})
            if(orderable)
                set(linker -fuse-ld=lld)
            else()
                set(unordered "; lld cannot be run here, so the start-up functions are not laid out together")
            endif()
        else()
            set(unordered "; the start-up functions are not laid out together: the linker named cannot order them")
        endif()
        if(NOT traceable)
            string(CONCAT unordered "; the start-up functions are not laid out together: their order is traced "
                          "only where the program runs natively, on x86_64 or aarch64 Linux")
        endif()
        set(probe ${fatal} ${linker})

        # A static PIE needs position-independent objects; the probe compiles
        # its test program the same way.
        set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_COMPILE_OPTIONS_PIE}")
        check_linker_flag(CXX "${probe};-static-pie" GUARDED_DEMO_LINKS_STATIC_PIE_${probes})
        # What it made, not only that it linked: where the program is not
        # static, the toolchain ignored the option.
        set(not_static_pie "")
        if(GUARDED_DEMO_LINKS_STATIC_PIE_${probes})
            guarded_demo_check_static(not_static_pie GUARDED_DEMO_STATIC_PIE_MADE_${probes} ${probe} -static-pie)
            if(not_static_pie)
                set(GUARDED_DEMO_LINKS_STATIC_PIE_${probes} OFF)
            endif()
        endif()
        if(GUARDED_DEMO_LINKS_STATIC_PIE_${probes})
            # GNU ld spells RELR -z pack-relative-relocs; lld 14 only knows
            # --pack-dyn-relocs=relr.
            check_linker_flag(CXX "${probe};-static-pie;LINKER:-z,pack-relative-relocs" GUARDED_DEMO_LINKS_RELR_Z_${probes})
            if(NOT GUARDED_DEMO_LINKS_RELR_Z_${probes})
                check_linker_flag(CXX "${probe};-static-pie;LINKER:--pack-dyn-relocs=relr"
                                  GUARDED_DEMO_LINKS_RELR_PACK_DYN_${probes})
            endif()
        else()
            check_linker_flag(CXX "${probe};-static" GUARDED_DEMO_LINKS_STATIC_${probes})
        endif()
        unset(CMAKE_REQUIRED_FLAGS)
        check_linker_flag(CXX "${probe};LINKER:--gc-sections" GUARDED_DEMO_LINKS_GC_SECTIONS_${probes})

        # The link's options, for the program and, where it is ordered, for
        # the same program linked without the order, whose run is traced.
        set(options ${linker})
        set(pie OFF)
        if(GUARDED_DEMO_LINKS_STATIC_PIE_${probes})
            set(pie ON)
            # With the objects' -fPIE on the link line too, as g++'s manual
            # asks of -static-pie "for predictable results".
            list(APPEND options ${CMAKE_CXX_COMPILE_OPTIONS_PIE} -static-pie)
            # Read by the packaging: lintian takes a static PIE for a shared
            # library.
            set_property(TARGET ${target} PROPERTY GUARDED_DEMO_STATIC_PIE ON)
            set(chosen "static PIE")
            if(GUARDED_DEMO_LINKS_RELR_Z_${probes})
                list(APPEND options "LINKER:-z,pack-relative-relocs")
                string(APPEND chosen " with packed relative relocations")
            elseif(GUARDED_DEMO_LINKS_RELR_PACK_DYN_${probes})
                list(APPEND options "LINKER:--pack-dyn-relocs=relr")
                string(APPEND chosen " with packed relative relocations")
            endif()
        elseif(GUARDED_DEMO_LINKS_STATIC_${probes})
            list(APPEND options -static)
            set(chosen "plain -static (no static PIE here: the first throw registers and sorts every unwind table)")
            if(not_static_pie)
                string(CONCAT chosen "plain -static (no static PIE here: -static-pie links, but makes a program with "
                              "${not_static_pie}; the first throw registers and sorts every unwind table)")
            endif()
        endif()
        if(chosen AND GUARDED_DEMO_LINKS_GC_SECTIONS_${probes})
            list(APPEND options "LINKER:--gc-sections")
            string(APPEND chosen ", unused sections dropped")
        endif()
        if(pie)
            set_property(TARGET ${target} ${libraries} PROPERTY POSITION_INDEPENDENT_CODE ON)
        endif()
        if(chosen)
            target_link_options(${target} PRIVATE ${options})
        endif()
        if(chosen AND orderable AND NOT unordered)
            guarded_demo_order_startup(${target} "${options}" ${pie})
            string(APPEND chosen ", start-up functions laid out together by lld")
        elseif(chosen)
            string(APPEND chosen "${unordered}")
        endif()
    endif()

    if(chosen)
        # Read by the tests, which check that it starts on its own, and by
        # the packaging.
        set_property(TARGET ${target} PROPERTY GUARDED_DEMO_LINKED_STATICALLY ON)
        message(STATUS "guarded-demo: static link: ${chosen}")
    else()
        message(STATUS "guarded-demo: no fully static link on this toolchain; the program is linked normally")
    endif()
    set(GUARDED_DEMO_STATIC_LINK "${chosen}" CACHE INTERNAL "The static link guarded_demo_link_statically chose")
endfunction()
