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
#                      the ways to GoogleTest.
#   offline            no network (a network namespace of its own, made by
#                      unshare): configure must say which URL it downloads
#                      before it tries, and stop within seconds with the one
#                      message that names the ways to GoogleTest.
#   build-testing-off  CMake's -DBUILD_TESTING=OFF alone: configure and build
#                      must succeed without a warning, look for no GoogleTest
#                      and register no test.
# Exits with 77 (skipped) where Debian's GoogleTest source is missing, or
# for offline where unshare cannot make a network namespace.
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

# configure ARGUMENT...: configures the project in $build, its output in
# $log, under the command in $isolate if any.
isolate=()
configure() {
    log=$work/configure.log
    "${isolate[@]}" "$cmake" -S "$source" -B "$build" "${configure_arguments[@]}" "$@" >"$log" 2>&1
}

# stopped_with_the_message: configure failed with one error, the project's
# message, which names every way to GoogleTest: the package, the source
# folder, the download from the URL of the cache, and no tests.
stopped_with_the_message() {
    local url way
    [[ $(grep -c "guarded-demo: the tests need GoogleTest, and " "$log") == 1 && $(grep -c "CMake Error" "$log") == 1 ]] ||
        fail "configure did not stop with the one message about GoogleTest: $(cat "$log")"
    url=$(sed -n 's/^GUARDED_DEMO_GOOGLETEST_URL:STRING=//p' "$build/CMakeCache.txt")
    [[ -n $url ]] || fail "no GUARDED_DEMO_GOOGLETEST_URL in the cache"
    # CMake wraps the message's lines: the words are compared unwrapped.
    for way in "apt-get install libgtest-dev" "-DFETCHCONTENT_SOURCE_DIR_GOOGLETEST=/usr/src/googletest" "$url" \
        "-DGUARDED_DEMO_TESTS=OFF"; do
        tr -s ' \n' '  ' <"$log" | grep -qF -- "$way" || fail "the message does not name $way: $(cat "$log")"
    done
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
    grep -q "not GUARDED_DEMO_GOOGLETEST_SHA256" "$log" || fail "configure failed, but not for the hash: $(cat "$log")"
    stopped_with_the_message
    echo "$case_name: configure stops with the message about the hash"
    ;;
disconnected)
    if configure "$no_package" -DFETCHCONTENT_FULLY_DISCONNECTED=ON; then
        fail "configure succeeded without GoogleTest"
    fi
    stopped_with_the_message
    echo "$case_name: configure stops with the one message about GoogleTest"
    ;;
offline)
    need_namespace n "to be without a network"
    isolate=("${unshared[@]}")
    started=$SECONDS
    if configure "$no_package"; then
        fail "configure succeeded without a network"
    fi
    took=$((SECONDS - started))
    # Compiler checks included; FetchContent's own retries took minutes.
    ((took <= 30)) || fail "configure took $took s to give up without a network"
    stopped_with_the_message
    url=$(sed -n 's/^GUARDED_DEMO_GOOGLETEST_URL:STRING=//p' "$build/CMakeCache.txt")
    said=$(grep -n -m 1 -F -- "downloading $url" "$log") || fail "configure did not say what it downloads: $(cat "$log")"
    error=$(grep -n -m 1 "CMake Error" "$log")
    ((${said%%:*} < ${error%%:*})) || fail "configure named the download only after it failed: $(cat "$log")"
    echo "$case_name: configure names $url first, and stops after $took s with the one message about GoogleTest"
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
