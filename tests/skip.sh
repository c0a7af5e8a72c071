# shellcheck shell=bash
# Sourced by the test scripts. A test that needs what this machine lacks
# says so and exits with 77, which the test runner reports as skipped.
# A script may set skip_prefix, such as "CASE: ", for its messages.

# skip REASON...: reports the test skipped, and why: on standard output,
# and under ctest also in the file that tests/SkipReasons.cmake shows after
# ctest's summary.
skip() {
    echo "${skip_prefix:-}skipped: $*"
    # There beside the test's name, which says what the prefix would.
    if [[ -n ${GUARDED_DEMO_SKIP_REASON_FILE:-} ]]; then echo "skipped: $*" >"$GUARDED_DEMO_SKIP_REASON_FILE"; fi
    exit 77
}

# need TOOL...: skips the test unless every TOOL is on PATH.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "needs $tool"
    done
}

# need_strace: strace, and able to trace processes here.
need_strace() {
    need strace
    strace -o /dev/null true 2>/dev/null || skip "strace cannot trace processes here"
}
