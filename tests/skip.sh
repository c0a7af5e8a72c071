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

# need TOOL...: skips the test unless every TOOL is on PATH, as an
# executable file: bash's search takes one that is not where it finds no
# other, such as a tool hidden under an empty file.
need() {
    local tool path
    for tool in "$@"; do
        if ! path=$(command -v "$tool") || [[ ! -x $path ]]; then skip "needs $tool"; fi
    done
}

# need_strace: strace, and able to trace processes here.
need_strace() {
    need strace
    strace -o /dev/null true 2>/dev/null || skip "strace cannot trace processes here"
}

# need_namespace KIND WHAT: sets `unshared` to the command words that run a
# command in a namespace of its own of KIND, unshare's letter for it (n for
# the network, m for mounts): as root that namespace alone, else inside a
# user namespace of its own too. Skips the test where neither can be made,
# saying what the namespace is for (WHAT).
# shellcheck disable=SC2034 # unshared is read by the script that sources this
need_namespace() {
    need unshare
    if unshare "-$1" true 2>/dev/null; then
        unshared=(unshare "-$1")
    elif unshare "-r$1" true 2>/dev/null; then
        unshared=(unshare "-r$1")
    else
        skip "needs unshare -$1 or -r$1 (a namespace of its own), $2"
    fi
}
