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
#   package            the installed package, with the download forbidden:
#                      configure takes it.
#   source-folder      Debian's GoogleTest source, as
#                      FETCHCONTENT_SOURCE_DIR_GOOGLETEST: configure takes it.
# Each case checks the one line in which configure says which GoogleTest it
# took (the package, the source folder or the download), or that it says
# none where it takes none; where the package is not looked for, the
# messages say so, and never that none was found.
# Exits with 77 (skipped) where Debian's GoogleTest source or package is
# missing, or for offline where unshare cannot make a network namespace.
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
case_arguments=()
configure() {
    log=$work/configure.log
    case_arguments=("$@")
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
not_looked_for="no package was looked for (FETCHCONTENT_TRY_FIND_PACKAGE_MODE=NEVER)"

# took WAY: configure said which GoogleTest it took in one line, and that
# line begins with WAY; an empty WAY: it said it took none. Where the case
# kept the package out, no line says that none was found.
took() {
    local lines
    lines=$(grep -- "-- guarded-demo: GoogleTest: " "$log")
    if [[ -z $1 ]]; then
        [[ -z $lines ]] || fail "configure said it took a GoogleTest, though it took none: $lines"
    else
        [[ $(wc -l <<<"$lines") == 1 && $lines == "-- guarded-demo: GoogleTest: $1"* ]] ||
            fail "configure did not say in one line that it took $1: $(cat "$log")"
    fi
    if [[ " ${configure_arguments[*]} ${case_arguments[*]} " == *" $no_package "* ]] &&
        tr -s ' \n' '  ' <"$log" | grep -qiE "(package|none) (was )?found|found no"; then
        fail "configure said no package was found, though it looked for none: $(cat "$log")"
    fi
}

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
    took "downloading file://$archive, as $not_looked_for."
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
    took "downloading file://$archive, as $not_looked_for."
    stopped_with_the_message
    echo "$case_name: configure stops with the message about the hash"
    ;;
disconnected)
    if configure "$no_package" -DFETCHCONTENT_FULLY_DISCONNECTED=ON; then
        fail "configure succeeded without GoogleTest"
    fi
    stopped_with_the_message
    took ""
    tr -s ' \n' '  ' <"$log" | grep -qF "$not_looked_for" || fail "the message does not say that no package was looked for: $(cat "$log")"
    echo "$case_name: configure stops with the one message about GoogleTest, which says no package was looked for"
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
    took "downloading $url, as $not_looked_for."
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
    took ""
    [[ ! -e $build/CTestTestfile.cmake ]] || fail "tests were registered"
    [[ -x $build/guarded-demo || -x $build/guarded-demo.exe ]] || fail "the program was not built"
    echo "$case_name: no warning, no GoogleTest looked for, no test registered; the program is built"
    ;;
package)
    # No download to fall back on: without the package, configure stops.
    if ! configure -DFETCHCONTENT_FULLY_DISCONNECTED=ON; then
        grep -q "guarded-demo: the tests need GoogleTest, and no package was found" "$log" ||
            fail "configure failed, but not for want of the package: $(cat "$log")"
        skip "needs the GoogleTest package for this build (apt-get install libgtest-dev)"
    fi
    package=$(sed -n 's/^GTest_DIR:PATH=//p' "$build/CMakeCache.txt")
    [[ -f $package/GTestConfigVersion.cmake ]] || fail "no GTest_DIR with a version file in the cache: $package"
    version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$package/GTestConfigVersion.cmake")
    took "the package GTest $version ($package)"
    echo "$case_name: configure says it took the package GTest $version ($package)"
    ;;
source-folder)
    [[ -f /usr/src/googletest/CMakeLists.txt ]] ||
        skip "needs Debian's GoogleTest source in /usr/src/googletest (apt-get install googletest)"
    configure -DFETCHCONTENT_FULLY_DISCONNECTED=ON -DFETCHCONTENT_SOURCE_DIR_GOOGLETEST=/usr/src/googletest ||
        fail "configure failed: $(cat "$log")"
    version=$(sed -n 's/^set(GOOGLETEST_VERSION \(.*\))$/\1/p' /usr/src/googletest/CMakeLists.txt)
    took "the source folder /usr/src/googletest (GoogleTest $version), built here"
    echo "$case_name: configure says it took the source folder /usr/src/googletest (GoogleTest $version)"
    ;;
*)
    fail "unknown case"
    ;;
esac
