# cmake -DWORK=... -DGENERATOR=... -P SkipReasonsShown.cmake
#
# Configures the project in skipping/ in WORK and runs its tests with ctest
# as the workflow presets do, and fails unless ctest's output shows, after
# its list of the tests that did not run, the skipped test with the reason
# it printed, and nothing of the test that passed.

set(build "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")

include("${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake")

run("${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/skipping" -B "${build}" -G "${GENERATOR}")
run("${CMAKE_CTEST_COMMAND}" --test-dir "${build}" --output-on-failure)
string(FIND "${output}" "The following tests did not run" list)
string(FIND "${output}" "\tskipping.needs-a-tool: skipped: needs guarded-demo-no-such-tool\n" reason)
if(list EQUAL -1 OR reason LESS list)
    message(SEND_ERROR "ctest does not show why skipping.needs-a-tool was skipped, after its list:\n${output}")
endif()
if(output MATCHES "passes: ran")
    message(SEND_ERROR "ctest shows the output of a test that passed:\n${output}")
endif()
