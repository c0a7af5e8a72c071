# cmake -DSOURCE=... -DWORK=... -DCONFIGURE=... -P QuietSubproject.cmake
#
# Configures (with the arguments CONFIGURE, a list), builds and installs
# in WORK the parent project in subproject/, which adds the guarded-demo
# tree SOURCE with add_subdirectory, and fails unless guarded-demo added
# nothing of its own to it: no GoogleTest or Google Benchmark looked for, no
# test or benchmark program built, no test among the parent's, nothing
# installed. Then, with GUARDED_DEMO_INSTALL=ON, its files
# must install under share/doc/guarded-demo, not in the parent's folder.

set(build "${WORK}/build")
set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")

include("${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake")

function(expect_files expected)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
    list(SORT files)
    if(NOT files STREQUAL expected)
        message(SEND_ERROR "installed: ${files}\nexpected: ${expected}")
    endif()
endfunction()

# FETCHCONTENT_FULLY_DISCONNECTED: a search for GoogleTest that found no
# package would fail here rather than download it.
run("${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/subproject" -B "${build}" ${CONFIGURE} "-DGUARDED_DEMO_SOURCE=${SOURCE}"
    -DFETCHCONTENT_FULLY_DISCONNECTED=ON)
file(STRINGS "${build}/CMakeCache.txt" searched REGEX "^(GTest|benchmark|googletest)[_A-Za-z]*:")
if(searched)
    message(SEND_ERROR "the parent's cache has entries of a search for the test libraries: ${searched}")
endif()

run("${CMAKE_COMMAND}" --build "${build}")
file(GLOB_RECURSE test_programs "${build}/guarded-demo/*guarded-demo-tests*" "${build}/guarded-demo/*guarded-demo-bench*")
if(test_programs)
    message(SEND_ERROR "test or benchmark programs were built: ${test_programs}")
endif()

run("${CMAKE_CTEST_COMMAND}" --test-dir "${build}" --show-only=json-v1)
string(JSON count LENGTH "${output}" tests)
string(JSON first ERROR_VARIABLE none GET "${output}" tests 0 name)
if(NOT count EQUAL 1 OR NOT first STREQUAL "parent.runs")
    message(SEND_ERROR "the parent's tests are not just its own parent.runs: ${output}")
endif()

run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
expect_files("bin/parent;share/doc/parent/parent.cpp")

run("${build}/parent")
if(NOT output STREQUAL "Function 2 Divide\nStatus: Passed -> Result = 3\n\n")
    message(SEND_ERROR "the parent's program wrote: ${output}")
endif()

# Asked for, the install rules keep guarded-demo's files in its own folders.
file(REMOVE_RECURSE "${prefix}")
run("${CMAKE_COMMAND}" "${build}" -DGUARDED_DEMO_INSTALL=ON)
run("${CMAKE_COMMAND}" --build "${build}")
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
expect_files(
    "bin/guarded-demo;bin/parent;share/doc/guarded-demo/LICENSE;share/doc/guarded-demo/README.md;share/doc/guarded-demo/changelog.gz;share/doc/parent/parent.cpp;share/man/man1/guarded-demo.1.gz"
)
