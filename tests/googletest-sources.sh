#!/usr/bin/env bash
# googletest-sources.sh CASE SOURCE WORK CMAKE [CONFIGURE-ARGUMENT...]
#
# Configures the project in SOURCE afresh in WORK with the CMake program
# CMAKE and the given arguments (the generator, compiler and toolchain file
# of the build that runs this), without a network and without the installed
# GoogleTest package where the case says so, as CASE names:
#   download           GoogleTest from a release archive: one made here from
#                      Debian's GoogleTest source (/usr/src/googletest),
#                      handed to configure as a file:// URL with its SHA-256.
#                      Configure must fetch and check it, the build build
#                      GoogleTest from it, and the unit tests pass.
#   wrong-hash         the same archive with another SHA-256: configure must
#                      stop with CMake's hash error.
#   disconnected       no GoogleTest to be had (FETCHCONTENT_FULLY_DISCONNECTED):
#                      configure must stop with the one message that names
#                      the ways on.
#   build-testing-off  CMake's -DBUILD_TESTING=OFF alone: configure and build
#                      must succeed without a warning, look for no GoogleTest
#                      and register no test.
# Exits with 77 (skipped) where Debian's GoogleTest source is missing.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

case_name=$1 source=$2 work=$3 cmake=$4
skip_prefix="$case_name: "
shift 4
configure_arguments=("$@")
build=$work/build
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "$case_name: $*" >&2
    exit 1
}

# configure ARGUMENT...: configures the project in $build, its output in $log.
configure() {
    log=$work/configure.log
    "$cmake" -S "$source" -B "$build" "${configure_arguments[@]}" "$@" >"$log" 2>&1
}
# Not the installed package: only what the case hands to configure.
no_package=-DFETCHCONTENT_TRY_FIND_PACKAGE_MODE=NEVER

# An archive of Debian's GoogleTest source, laid out as a release archive
# is (one folder holding the tree), and its SHA-256.
make_archive() {
    [[ -f /usr/src/googletest/CMakeLists.txt ]] ||
        skip "needs Debian's GoogleTest source in /usr/src/googletest (apt-get install googletest)"
    archive=$work/googletest-release.tar.gz
    (cd /usr/src && "$cmake" -E tar czf "$archive" googletest) || fail "could not archive /usr/src/googletest"
    hash=$("$cmake" -E sha256sum "$archive") || fail "could not hash $archive"
    hash=${hash%% *}
}

case $case_name in
download)
    make_archive
    configure "$no_package" "-DGUARDED_DEMO_GOOGLETEST_URL=file://$archive" "-DGUARDED_DEMO_GOOGLETEST_SHA256=$hash" ||
        fail "configure failed: $(cat "$log")"
    [[ -f $build/_deps/googletest-src/CMakeLists.txt ]] || fail "GoogleTest was not fetched into _deps: $(cat "$log")"
    "$cmake" --build "$build" --target guarded-demo-tests --parallel >"$work/build.log" 2>&1 ||
        fail "build failed: $(cat "$work/build.log")"
    "$build/tests/guarded-demo-tests" --gtest_brief=1 >"$work/tests.log" 2>&1 ||
        fail "the unit tests failed: $(cat "$work/tests.log")"
    echo "$case_name: GoogleTest fetched from file://$archive, built, and the unit tests pass"
    ;;
wrong-hash)
    make_archive
    wrong=0000000000000000000000000000000000000000000000000000000000000000
    if configure "$no_package" "-DGUARDED_DEMO_GOOGLETEST_URL=file://$archive" "-DGUARDED_DEMO_GOOGLETEST_SHA256=$wrong"; then
        fail "configure accepted an archive whose SHA-256 is not $wrong"
    fi
    grep -Eq "does not match expected value|HASH mismatch" "$log" || fail "configure failed, but not with CMake's hash error: $(cat "$log")"
    echo "$case_name: configure stops with CMake's hash error"
    ;;
disconnected)
    if configure "$no_package" -DFETCHCONTENT_FULLY_DISCONNECTED=ON; then
        fail "configure succeeded without GoogleTest"
    fi
    message="guarded-demo: the tests need GoogleTest, and none was found or could be"
    [[ $(grep -c "$message" "$log") == 1 && $(grep -c "CMake Error" "$log") == 1 ]] ||
        fail "configure did not stop with the one message about GoogleTest: $(cat "$log")"
    grep -q -- "-DGUARDED_DEMO_TESTS=OFF" "$log" || fail "the message does not say how to leave the tests out"
    echo "$case_name: configure stops with the one message about GoogleTest"
    ;;
build-testing-off)
    configure -DBUILD_TESTING=OFF || fail "configure failed: $(cat "$log")"
    "$cmake" --build "$build" --parallel >>"$log" 2>&1 || fail "build failed: $(cat "$log")"
    if grep -i "warning" "$log" >&2; then fail "configure or build warned"; fi
    if grep -E "^(GTest|googletest)[_A-Za-z]*:" "$build/CMakeCache.txt" >&2; then fail "GoogleTest was looked for"; fi
    [[ ! -e $build/CTestTestfile.cmake ]] || fail "tests were registered"
    [[ -x $build/guarded-demo || -x $build/guarded-demo.exe ]] || fail "the program was not built"
    echo "$case_name: no warning, no GoogleTest looked for, no test registered; the program is built"
    ;;
*)
    fail "unknown case"
    ;;
esac
