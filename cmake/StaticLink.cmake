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

# The toolchain as cmake/startup-order.txt names the one it was made with.
set(GUARDED_DEMO_TOOLCHAIN "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_SYSTEM_PROCESSOR}")

function(guarded_demo_link_statically target)
    set(libraries ${ARGN})
    set(fatal "LINKER:--fatal-warnings")
    # A probe that fails is a choice not taken, not an error: the one line
    # printed at the end says what was chosen.
    set(CMAKE_REQUIRED_QUIET ON)
    if(MINGW)
        check_linker_flag(CXX "${fatal};-static" GUARDED_DEMO_LINKS_STATIC)
        if(GUARDED_DEMO_LINKS_STATIC)
            target_link_options(${target} PRIVATE -static)
            set(chosen "-static (imports only Windows system DLLs)")
        endif()
    elseif(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        # lld lays out the functions one run executes side by side, in the
        # order of cmake/startup-order.txt, so that start-up touches a few
        # pages of code instead of a few dozen. lld is chosen here only when
        # the build has not named a linker of its own. The list holds the
        # functions of one toolchain's code (its compiler and processor,
        # GUARDED_DEMO_TOOLCHAIN); another toolchain's program runs others,
        # so it is not laid out by that list at all. lld is told not
        # to warn about names it does not find: a list gone stale costs only
        # the gain, and the test guarded-demo.startup-order reports it.
        set(order_file "${PROJECT_SOURCE_DIR}/cmake/startup-order.txt")
        set(order_options "LINKER:--symbol-ordering-file=${order_file}" "LINKER:--no-warn-symbol-ordering")
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${order_file}")
        file(STRINGS "${order_file}" order_toolchain REGEX "^# toolchain: " LIMIT_COUNT 1)
        string(REPLACE "# toolchain: " "" order_toolchain "${order_toolchain}")
        set(linker "")
        set(unordered "")
        if(CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=lld")
            check_linker_flag(CXX "${fatal};${order_options}" GUARDED_DEMO_LINKS_ORDERED)
        elseif(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
            check_linker_flag(CXX "${fatal};-fuse-ld=lld;${order_options}" GUARDED_DEMO_LINKS_ORDERED)
            if(GUARDED_DEMO_LINKS_ORDERED)
                set(linker -fuse-ld=lld)
            else()
                set(unordered "; lld cannot be run here, so the start-up functions are not laid out together")
            endif()
        endif()
        if(GUARDED_DEMO_LINKS_ORDERED AND NOT order_toolchain STREQUAL GUARDED_DEMO_TOOLCHAIN)
            set(unordered "; the start-up functions are not laid out together (the order is for ${order_toolchain})")
        endif()
        set(probe ${fatal} ${linker})

        # A static PIE needs position-independent objects; the probe compiles
        # its test program the same way.
        set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_COMPILE_OPTIONS_PIE}")
        check_linker_flag(CXX "${probe};-static-pie" GUARDED_DEMO_LINKS_STATIC_PIE)
        if(GUARDED_DEMO_LINKS_STATIC_PIE)
            # GNU ld spells RELR -z pack-relative-relocs; lld 14 only knows
            # --pack-dyn-relocs=relr.
            check_linker_flag(CXX "${probe};-static-pie;LINKER:-z,pack-relative-relocs" GUARDED_DEMO_LINKS_RELR_Z)
            if(NOT GUARDED_DEMO_LINKS_RELR_Z)
                check_linker_flag(CXX "${probe};-static-pie;LINKER:--pack-dyn-relocs=relr"
                                  GUARDED_DEMO_LINKS_RELR_PACK_DYN)
            endif()
        else()
            check_linker_flag(CXX "${probe};-static" GUARDED_DEMO_LINKS_STATIC)
        endif()
        unset(CMAKE_REQUIRED_FLAGS)
        check_linker_flag(CXX "${probe};LINKER:--gc-sections" GUARDED_DEMO_LINKS_GC_SECTIONS)

        if(GUARDED_DEMO_LINKS_STATIC_PIE)
            set_property(TARGET ${target} ${libraries} PROPERTY POSITION_INDEPENDENT_CODE ON)
            target_link_options(${target} PRIVATE -static-pie)
            # Read by the packaging: lintian takes a static PIE for a shared
            # library.
            set_property(TARGET ${target} PROPERTY GUARDED_DEMO_STATIC_PIE ON)
            set(chosen "static PIE")
            if(GUARDED_DEMO_LINKS_RELR_Z)
                set(relr "LINKER:-z,pack-relative-relocs")
            elseif(GUARDED_DEMO_LINKS_RELR_PACK_DYN)
                set(relr "LINKER:--pack-dyn-relocs=relr")
            endif()
            if(relr)
                target_link_options(${target} PRIVATE "${relr}")
                string(APPEND chosen " with packed relative relocations")
            endif()
        elseif(GUARDED_DEMO_LINKS_STATIC)
            target_link_options(${target} PRIVATE -static)
            set(chosen "plain -static (no static PIE here: the first throw registers and sorts every unwind table)")
        endif()
        if(chosen AND GUARDED_DEMO_LINKS_GC_SECTIONS)
            target_link_options(${target} PRIVATE "LINKER:--gc-sections")
            string(APPEND chosen ", unused sections dropped")
        endif()
        if(chosen AND GUARDED_DEMO_LINKS_ORDERED AND NOT unordered)
            target_link_options(${target} PRIVATE ${linker} ${order_options})
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${order_file}")
            # Read by the tests, which check that the list is still current.
            set_property(TARGET ${target} PROPERTY GUARDED_DEMO_STARTUP_ORDER ON)
            string(APPEND chosen ", start-up functions laid out together by lld")
        elseif(chosen)
            target_link_options(${target} PRIVATE ${linker})
            string(APPEND chosen "${unordered}")
        endif()
    endif()

    if(chosen)
        # Read by guarded_demo_copy_mingw_runtime: a static program needs no
        # runtime DLLs beside it.
        set_property(TARGET ${target} PROPERTY GUARDED_DEMO_LINKED_STATICALLY ON)
        message(STATUS "guarded-demo: static link: ${chosen}")
    else()
        message(STATUS "guarded-demo: no fully static link on this toolchain; the program is linked normally")
    endif()
    set(GUARDED_DEMO_STATIC_LINK "${chosen}" CACHE INTERNAL "The static link guarded_demo_link_statically chose")
endfunction()
