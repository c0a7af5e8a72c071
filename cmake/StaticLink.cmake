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
    string(MD5 probes "${CMAKE_CXX_COMPILER};${CMAKE_CXX_COMPILER_VERSION};${CMAKE_EXE_LINKER_FLAGS};${CMAKE_CXX_FLAGS}")
    string(SUBSTRING "${probes}" 0 12 probes)
    check_linker_flag(CXX "LINKER:--fatal-warnings;-static" GUARDED_DEMO_LINKS_STATIC_${probes})
    unset(CMAKE_REQUIRED_QUIET)
    if(NOT GUARDED_DEMO_LINKS_STATIC_${probes})
        message(FATAL_ERROR "guarded-demo: this MinGW toolchain cannot link a program with -static, and its programs "
                            "would then need the compiler's runtime DLLs beside them; install its static libraries "
                            "(libstdc++, libgcc and winpthread)")
    endif()
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-static>")
    unset(probes)
endif()

# The start-up order's lists, one a toolchain: cmake/startup-order/KEY.txt.
set(GUARDED_DEMO_STARTUP_ORDERS "${PROJECT_SOURCE_DIR}/cmake/startup-order")

# The toolchain as a start-up order names the one it was traced with: what
# sets the names of the functions a run executes, the compiler, its
# version, the processor, the C++ library where it is not the compiler's
# own, and the C library's version, these two from their own headers as
# this compiler and its flags find them.
function(guarded_demo_toolchain_key variable)
    set(key "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_SYSTEM_PROCESSOR}")
    if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
        set(probe "${PROJECT_BINARY_DIR}/CMakeFiles/guarded-demo-libraries.cpp")
        file(WRITE "${probe}" "#include <version>\n#include <features.h>\n")
        separate_arguments(flags NATIVE_COMMAND "${CMAKE_CXX_FLAGS}")
        execute_process(
            COMMAND "${CMAKE_CXX_COMPILER}" ${flags} -std=c++20 -E -dM "${probe}"
            OUTPUT_VARIABLE defines
            ERROR_QUIET
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            set(defines "")
        endif()
        if(defines MATCHES "#define _LIBCPP_VERSION ")
            string(APPEND key " libc++")
        elseif(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND defines MATCHES "#define __GLIBCXX__ ([0-9]+)")
            string(APPEND key " libstdc++ ${CMAKE_MATCH_1}")
        endif()
        if(defines MATCHES "#define __GLIBC__ ([0-9]+)")
            set(major "${CMAKE_MATCH_1}")
            if(defines MATCHES "#define __GLIBC_MINOR__ ([0-9]+)")
                string(APPEND key " glibc ${major}.${CMAKE_MATCH_1}")
            endif()
        endif()
    endif()
    set(${variable} "${key}" PARENT_SCOPE)
endfunction()

function(guarded_demo_link_statically target)
    set(libraries ${ARGN})
    set(fatal "LINKER:--fatal-warnings")
    # A probe that fails is a choice not taken, not an error: the one line
    # printed at the end says what was chosen.
    set(CMAKE_REQUIRED_QUIET ON)
    # Each probe's answer is cached under a name keyed to what it depends
    # on: a build folder reconfigured with another compiler or linker probes
    # again instead of reusing the answers of the one it had.
    string(MD5 probes "${CMAKE_CXX_COMPILER};${CMAKE_CXX_COMPILER_VERSION};${CMAKE_EXE_LINKER_FLAGS};${CMAKE_CXX_FLAGS}")
    string(SUBSTRING "${probes}" 0 12 probes)
    if(MINGW)
        # Every MinGW executable has it already (above).
        set(chosen "-static (imports only Windows system DLLs)")
    elseif(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        # lld lays out the functions one run executes side by side, in the
        # order of the list traced with this toolchain
        # (cmake/startup-order/KEY.txt, KEY from guarded_demo_toolchain_key),
        # so that start-up touches a few pages of code instead of a few
        # dozen. lld is chosen here only when the build has not named a
        # linker of its own. Another toolchain's program runs other
        # functions, so it is not laid out by another's list at all. lld is
        # told not to warn about names it does not find: a list gone stale
        # costs only the gain, and the test guarded-demo.startup-faults
        # reports it. Where this toolchain has no list, configure says so,
        # and tools/release stops.
        guarded_demo_toolchain_key(toolchain)
        string(REPLACE " " "-" order_name "${toolchain}")
        set(order_file "${GUARDED_DEMO_STARTUP_ORDERS}/${order_name}.txt")
        # A list written later, into the folder, reconfigures the build.
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                                       "${GUARDED_DEMO_STARTUP_ORDERS}")
        set(order_options "LINKER:--symbol-ordering-file=${order_file}" "LINKER:--no-warn-symbol-ordering")
        # A list is traced by running the program, so only where it runs:
        # natively, on a processor the tracer knows.
        set(traceable OFF)
        if(NOT CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES
                                                                               "^(x86_64|aarch64)$")
            set(traceable ON)
        endif()
        # The probe needs a list to read, and this toolchain may have none
        # yet: an empty one asks the same of the linker.
        set(probe_order "${PROJECT_BINARY_DIR}/CMakeFiles/guarded-demo-empty-order.txt")
        file(WRITE "${probe_order}" "")
        set(probe_order_options "LINKER:--symbol-ordering-file=${probe_order}" "LINKER:--no-warn-symbol-ordering")
        set(linker "")
        set(unordered "")
        set(orderable OFF)
        if(CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=lld")
            check_linker_flag(CXX "${fatal};${probe_order_options}" GUARDED_DEMO_LINKS_ORDERED_${probes})
            set(orderable ${GUARDED_DEMO_LINKS_ORDERED_${probes}})
        elseif(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
            check_linker_flag(CXX "${fatal};-fuse-ld=lld;${probe_order_options}" GUARDED_DEMO_LINKS_ORDERED_${probes})
            set(orderable ${GUARDED_DEMO_LINKS_ORDERED_${probes}})
            if(orderable)
                set(linker -fuse-ld=lld)
            else()
                set(unordered "; lld cannot be run here, so the start-up functions are not laid out together")
            endif()
        endif()
        # Empty, or the list this toolchain lacks where it could have one:
        # tools/release reads it, and fails.
        set(missing_order "")
        file(RELATIVE_PATH shown_order "${PROJECT_SOURCE_DIR}" "${order_file}")
        if(orderable AND NOT EXISTS "${order_file}" AND traceable)
            set(missing_order "${order_file}")
            string(CONCAT unordered "; the start-up functions are not laid out together: there is no ${shown_order} "
                          "for this toolchain yet (HACKING.md, \"The start-up order\", makes one)")
        elseif(orderable AND NOT EXISTS "${order_file}")
            string(CONCAT unordered "; the start-up functions are not laid out together: there is no ${shown_order}, "
                          "and a list is traced where the program runs natively")
        endif()
        set(GUARDED_DEMO_STARTUP_ORDER_MISSING "${missing_order}"
            CACHE INTERNAL "The start-up order this toolchain has none of, where it could be traced")
        set(GUARDED_DEMO_STARTUP_ORDER_FILE "${order_file}"
            CACHE INTERNAL "The start-up order of this toolchain, where guarded-demo-startup-order writes it")
        set(GUARDED_DEMO_TOOLCHAIN "${toolchain}" CACHE INTERNAL "The toolchain, as a start-up order names it")
        set(probe ${fatal} ${linker})

        # A static PIE needs position-independent objects; the probe compiles
        # its test program the same way.
        set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_COMPILE_OPTIONS_PIE}")
        check_linker_flag(CXX "${probe};-static-pie" GUARDED_DEMO_LINKS_STATIC_PIE_${probes})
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

        if(GUARDED_DEMO_LINKS_STATIC_PIE_${probes})
            set_property(TARGET ${target} ${libraries} PROPERTY POSITION_INDEPENDENT_CODE ON)
            target_link_options(${target} PRIVATE -static-pie)
            # Read by the packaging: lintian takes a static PIE for a shared
            # library.
            set_property(TARGET ${target} PROPERTY GUARDED_DEMO_STATIC_PIE ON)
            set(chosen "static PIE")
            if(GUARDED_DEMO_LINKS_RELR_Z_${probes})
                set(relr "LINKER:-z,pack-relative-relocs")
            elseif(GUARDED_DEMO_LINKS_RELR_PACK_DYN_${probes})
                set(relr "LINKER:--pack-dyn-relocs=relr")
            endif()
            if(relr)
                target_link_options(${target} PRIVATE "${relr}")
                string(APPEND chosen " with packed relative relocations")
            endif()
        elseif(GUARDED_DEMO_LINKS_STATIC_${probes})
            target_link_options(${target} PRIVATE -static)
            set(chosen "plain -static (no static PIE here: the first throw registers and sorts every unwind table)")
        endif()
        if(chosen AND GUARDED_DEMO_LINKS_GC_SECTIONS_${probes})
            target_link_options(${target} PRIVATE "LINKER:--gc-sections")
            string(APPEND chosen ", unused sections dropped")
        endif()
        if(chosen AND orderable AND NOT unordered)
            target_link_options(${target} PRIVATE ${linker} ${order_options})
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${order_file}")
            # Read by the tests, which check that the order pays.
            set_property(TARGET ${target} PROPERTY GUARDED_DEMO_STARTUP_ORDER ON)
            string(APPEND chosen ", start-up functions laid out together by lld")
        elseif(chosen)
            target_link_options(${target} PRIVATE ${linker})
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
