# Debian's hardening, with GUARDED_DEMO_HARDENING (on in the release
# presets): the flags that dpkg-buildflags gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all for the build's Debian
# architecture (DEB_HOST_ARCH), beyond those it gives with hardening=-all,
# so that -g, the optimisation level and the flags of reproducibility stay
# the build's own. They are read from dpkg-dev at every configure, so each
# suite's own dpkg gives its own (Debian 13's adds stack-clash protection,
# and per architecture CET or branch protection), and each is probed with
# this toolchain: one that it lacks (clang's, libc++'s, MinGW's) is left
# out, and configure says which. They go on guarded-demo-flags, so on this
# project's own targets alone, in the optimised build types only, as
# _FORTIFY_SOURCE needs optimisation: the compile flags on the link line
# too, as a build that passes CXXFLAGS has them, and as MinGW's g++ links
# its stack protector's library only for a link that names
# -fstack-protector. BUILDING.md ("Hardening") says what each build gets.
#
# Which architecture's flags: the target's row's (cmake/targets.txt), the
# build machine's for a native build; for Windows, which has no Debian
# architecture, and for a cross build without a row, those of the Debian
# architecture of its processor on Linux, as dpkg-architecture names the
# GNU type PROCESSOR-linux-gnu (x86_64: amd64). The cache keeps the
# architecture in GUARDED_DEMO_HARDENING_ARCH, and the flags taken in
# GUARDED_DEMO_HARDENING_COMPILE_FLAGS and GUARDED_DEMO_HARDENING_LINK_FLAGS,
# where the checks read them.

include(CheckCXXSourceCompiles)

# guarded_demo_hardening_architecture(RESULT): the Debian architecture whose
# flags this build takes, as above.
function(guarded_demo_hardening_architecture result)
    if(GUARDED_DEMO_TARGET)
        guarded_demo_target(PRESET "${GUARDED_DEMO_TARGET}" row)
        if(row_FOUND AND NOT row_ARCH STREQUAL "-")
            set(${result} "${row_ARCH}" PARENT_SCOPE)
            return()
        endif()
    endif()
    if(CMAKE_CROSSCOMPILING)
        set(command "${dpkg_architecture}" -T "${CMAKE_SYSTEM_PROCESSOR}-linux-gnu" -qDEB_TARGET_ARCH)
    else()
        set(command "${dpkg_architecture}" -qDEB_BUILD_ARCH)
    endif()
    execute_process(COMMAND ${command} OUTPUT_VARIABLE arch ERROR_VARIABLE error RESULT_VARIABLE status
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    # A processor that no Debian architecture has is answered with a
    # warning, and a guess.
    if(status OR NOT error STREQUAL "" OR arch STREQUAL "")
        message(FATAL_ERROR " guarded-demo: Debian's hardening flags (GUARDED_DEMO_HARDENING) are an architecture's, "
                            "and this build's processor ${CMAKE_SYSTEM_PROCESSOR} has none that dpkg-architecture "
                            "knows: ${error}. Build without them: -DGUARDED_DEMO_HARDENING=OFF.")
    endif()
    set(${result} "${arch}" PARENT_SCOPE)
endfunction()

# guarded_demo_hardening_flags(ARCH COMPILE LINK): the hardening flags of
# dpkg-buildflags for ARCH, CPPFLAGS and CXXFLAGS in COMPILE, LDFLAGS in
# LINK, each in dpkg's order.
function(guarded_demo_hardening_flags arch compile link)
    foreach(hardening +all -all)
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=hardening=${hardening}" "DEB_HOST_ARCH=${arch}"
                    "${dpkg_buildflags}"
            OUTPUT_VARIABLE answer
            ERROR_VARIABLE error
            RESULT_VARIABLE status)
        if(status)
            message(FATAL_ERROR " guarded-demo: dpkg-buildflags failed for ${arch}: ${error}")
        endif()
        foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
            set(words "")
            if(answer MATCHES "(^|\n)${variable}=([^\n]*)")
                separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_2}")
            endif()
            set(${variable}${hardening} ${words})
        endforeach()
    endforeach()
    foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
        set(${variable} "")
        foreach(flag IN LISTS ${variable}+all)
            if(NOT flag IN_LIST ${variable}-all)
                list(APPEND ${variable} "${flag}")
            endif()
        endforeach()
    endforeach()
    set(${compile} ${CPPFLAGS} ${CXXFLAGS} PARENT_SCOPE)
    set(${link} ${LDFLAGS} PARENT_SCOPE)
endfunction()

# guarded_demo_hardening_takes(RESULT COMPILE LINK): whether this toolchain
# compiles and links, at the release's optimisation and with its warnings
# and the linker's made fatal, a program that needs a stack protector and a
# checked copy, with the compile flags COMPILE (on the link line too) and
# the link flags LINK. Cached under a name keyed to the toolchain and the
# flags.
function(guarded_demo_hardening_takes result compile link)
    guarded_demo_probe_key(key "${compile}" "${link}")
    list(JOIN compile " " flags)
    set(CMAKE_REQUIRED_FLAGS "-Werror ${flags}")
    set(CMAKE_REQUIRED_LINK_OPTIONS ${compile} ${link} "LINKER:--fatal-warnings")
    set(CMAKE_REQUIRED_QUIET ON)
    set(CMAKE_TRY_COMPILE_CONFIGURATION Release)
    check_cxx_source_compiles(
        "#include <cstdio>
#include <cstring>
int main(int count, char** words) {
    char copy[16] = {};
    std::memcpy(copy, words[0], std::strlen(words[0]) % sizeof copy);
    std::puts(copy);
    return count;
}"
        GUARDED_DEMO_HARDENING_TAKES_${key})
    set(${result} ${GUARDED_DEMO_HARDENING_TAKES_${key}} PARENT_SCOPE)
endfunction()

find_program(dpkg_buildflags dpkg-buildflags NO_CACHE)
find_program(dpkg_architecture dpkg-architecture NO_CACHE)
if(NOT dpkg_buildflags OR NOT dpkg_architecture)
    guarded_demo_require_programs("Debian's hardening flags (GUARDED_DEMO_HARDENING)" OTHERWISE
                                  "build without them: -DGUARDED_DEMO_HARDENING=OFF" dpkg-buildflags dpkg-architecture)
endif()
guarded_demo_hardening_architecture(hardening_arch)
guarded_demo_hardening_flags("${hardening_arch}" asked_compile asked_link)

# Every flag at once, and where the toolchain lacks one, each in dpkg's
# order with those taken before it: -Werror=format-security, for one, is
# ignored, with a warning, without the -Wformat before it.
set(compile_flags ${asked_compile})
set(link_flags ${asked_link})
set(lacked "")
guarded_demo_hardening_takes(takes_all "${asked_compile}" "${asked_link}")
if(NOT takes_all)
    set(compile_flags "")
    set(link_flags "")
    foreach(kind compile link)
        foreach(flag IN LISTS asked_${kind})
            set(trial_compile ${compile_flags})
            set(trial_link ${link_flags})
            list(APPEND trial_${kind} "${flag}")
            guarded_demo_hardening_takes(takes "${trial_compile}" "${trial_link}")
            if(takes)
                list(APPEND ${kind}_flags "${flag}")
            else()
                list(APPEND lacked "${flag}")
            endif()
        endforeach()
    endforeach()
endif()

set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
target_compile_options(guarded-demo-flags INTERFACE "$<${optimised}:${compile_flags}>")
target_link_options(guarded-demo-flags INTERFACE "$<${optimised}:${compile_flags};${link_flags}>")
set(GUARDED_DEMO_HARDENING_ARCH "${hardening_arch}" CACHE INTERNAL "The Debian architecture of the hardening flags")
set(GUARDED_DEMO_HARDENING_COMPILE_FLAGS "${compile_flags}" CACHE INTERNAL "The hardening compile flags taken")
set(GUARDED_DEMO_HARDENING_LINK_FLAGS "${link_flags}" CACHE INTERNAL "The hardening link flags taken")
set(line "dpkg-buildflags' for ${hardening_arch} (hardening=+all):")
foreach(kind compile link)
    set(taken none)
    if(${kind}_flags)
        list(JOIN ${kind}_flags " " taken)
    endif()
    string(APPEND line " ${kind} ${taken};")
endforeach()
string(REGEX REPLACE ";$" "" line "${line}")
if(lacked)
    list(JOIN lacked " " lacked)
    string(APPEND line "; left out, as this toolchain lacks them: ${lacked}")
endif()
message(STATUS "guarded-demo: hardening: ${line}")
