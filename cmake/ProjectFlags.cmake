# guarded-demo-flags: an INTERFACE target with this project's own build flags,
# linked PRIVATE by each of its targets and so never passed on to a parent
# project: the warnings (errors with GUARDED_DEMO_WERROR), the sanitizers
# with GUARDED_DEMO_SANITIZE, paths kept out of release objects, and with
# GUARDED_DEMO_HARDENING Debian's hardening flags (Hardening.cmake). MSVC and
# clang-cl take their own spelling, and no hardening flags of Debian's.

add_library(guarded-demo-flags INTERFACE)

# guarded_demo_probe_key(RESULT [WORD...]): the key under which a probe of
# this toolchain (Hardening.cmake's, StaticLink.cmake's, packaging's)
# caches its answer, made of what the answer depends on: the compiler, its
# version, the flags of every compile and link, and the WORDs. A build
# folder reconfigured with another compiler or linker probes again instead
# of reusing the answers of the one it had.
function(guarded_demo_probe_key result)
    set(words "${CMAKE_CXX_COMPILER};${CMAKE_CXX_COMPILER_VERSION};${CMAKE_EXE_LINKER_FLAGS};${CMAKE_CXX_FLAGS}")
    if(ARGC GREATER 1)
        string(APPEND words ";${ARGN}")
    endif()
    string(MD5 key "${words}")
    string(SUBSTRING "${key}" 0 12 key)
    set(${result} "${key}" PARENT_SCOPE)
endfunction()

if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    target_compile_options(guarded-demo-flags INTERFACE /W4 /permissive- /EHsc /utf-8
                                                        $<$<BOOL:${GUARDED_DEMO_WERROR}>:/WX>)
    if(GUARDED_DEMO_SANITIZE)
        target_compile_options(guarded-demo-flags INTERFACE /fsanitize=address)
    endif()
    return()
endif()

target_compile_options(
    guarded-demo-flags
    INTERFACE -Wall
              -Wextra
              -Wpedantic
              -Wshadow
              -Wconversion
              -Wsign-conversion
              -Wold-style-cast
              -Wnon-virtual-dtor
              -Wcast-align
              -Wnull-dereference
              -Wdouble-promotion
              -Wformat=2
              -Wimplicit-fallthrough
              "$<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond;-Wlogical-op;-Wuseless-cast>"
              $<$<BOOL:${GUARDED_DEMO_WERROR}>:-Werror>
              # valgrind 3.19 cannot read the DWARF 5 forms clang 14 emits.
              # -gdwarf-4 also turns debug information on, so only where the
              # build has it anyway.
              $<$<AND:$<CXX_COMPILER_ID:Clang>,$<CONFIG:Debug,RelWithDebInfo>>:-gdwarf-4>)

# Builds without debug information record no path of the source or build
# tree, so that two builds from different folders give the same bytes.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-ffile-prefix-map=/a=/b" GUARDED_DEMO_HAS_FILE_PREFIX_MAP)
if(GUARDED_DEMO_HAS_FILE_PREFIX_MAP)
    target_compile_options(
        guarded-demo-flags
        INTERFACE
            "$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=;-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>"
    )
endif()

if(GUARDED_DEMO_SANITIZE)
    # Without -fno-sanitize-recover a UBSan finding is reported and the
    # process still exits 0, so a test would pass over it.
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(guarded-demo-flags INTERFACE ${sanitizer_flags})
    target_link_options(guarded-demo-flags INTERFACE ${sanitizer_flags})
endif()

if(GUARDED_DEMO_HARDENING)
    include("${CMAKE_CURRENT_LIST_DIR}/Hardening.cmake")
endif()
