#!/usr/bin/env bash
# new-suite.sh SOURCE WORK CMAKE [CONFIGURE-ARGUMENT...]
#
# A Debian suite is one row of cmake/suites.txt. On a machine whose
# /etc/os-release names a Debian suite that the table has no row for (made
# so here, in a mount namespace of its own made by unshare, with a file
# mounted over it), configure of the project in SOURCE, with the CMake
# program CMAKE and the given arguments, and .ci/run each stop in one line
# that names the suite and the table, and the scripts' queries too, rather
# than take another suite's packages, or fewer. With a copy of the table's
# last row under the new name added, to a copy of the project in WORK,
# configure passes and the new suite has the packages of the one it was
# copied from. Exits with 77 (skipped) where the namespace cannot be made.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

source=$1 work=$2 cmake=$3
shift 3
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "new-suite: $*" >&2
    exit 1
}

need_namespace m "to give /etc/os-release another suite"
release=$(realpath -e /etc/os-release) || skip "needs /etc/os-release"
suite=newcodename
printf '%s\n' 'PRETTY_NAME="Debian GNU/Linux"' 'NAME="Debian GNU/Linux"' ID=debian "VERSION_CODENAME=$suite" \
    >"$work/os-release"
# in_new_suite COMMAND...: COMMAND where /etc/os-release names the new suite.
in_new_suite() {
    # shellcheck disable=SC2016 # for the inner shell to expand
    "${unshared[@]}" bash -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' bash "$work/os-release" "$release" "$@"
}

# stops WHAT LOG: LOG holds the one line that names the suite and the table.
stops() {
    local lines
    lines=$(grep -F "this is Debian \"$suite\", which cmake/suites.txt has no row for" "$2")
    [[ $(grep -c '' <<<"$lines") == 1 ]] || fail "$1 did not stop with the one line: $(cat "$2")"
    echo "$1: $lines"
}

if in_new_suite "$cmake" -S "$source" -B "$work/build" -DGUARDED_DEMO_TESTS=OFF "$@" >"$work/configure.log" 2>&1; then
    fail "configure passed on a suite with no row: $(cat "$work/configure.log")"
fi
[[ $(grep -c "CMake Error" "$work/configure.log") == 1 ]] || fail "configure did not stop with one error: $(cat "$work/configure.log")"
stops configure "$work/configure.log"
# shellcheck disable=SC2016 # for the inner shell to expand
if in_new_suite bash -c 'cd "$1" && source tools/lib.sh && suite_packages "$(this_suite)"' bash "$source" \
    >"$work/query.log" 2>&1; then
    fail "the scripts' query of the packages passed on a suite with no row: $(cat "$work/query.log")"
fi
stops "the scripts' query" "$work/query.log"
# .ci/run asks its suite once it has what asks, dpkg-dev and cmake, and
# before it installs anything more.
if dpkg-query -W -f='${Status}\n' dpkg-dev cmake 2>/dev/null | grep -vq 'install ok installed'; then
    echo ".ci/run not run: it would install dpkg-dev and cmake first"
else
    if in_new_suite bash "$source/.ci/run" --install >"$work/run.log" 2>&1; then
        fail ".ci/run --install passed on a suite with no row: $(cat "$work/run.log")"
    fi
    stops ".ci/run --install" "$work/run.log"
fi

# The row: a copy of the last one, with the new name, in a copy of the project.
copy=$work/source
mkdir "$copy"
for part in CMakeLists.txt CMakePresets.json LICENSE README.md benchmarks cmake doc packaging src tests tools; do
    cp -R "$source/$part" "$copy/"
done
last=$(grep -v '^#' "$source/cmake/suites.txt" | grep . | tail -n 1)
echo "$suite ${last#* }" >>"$copy/cmake/suites.txt"
in_new_suite "$cmake" -S "$copy" -B "$work/copy-build" -DGUARDED_DEMO_TESTS=OFF "$@" >"$work/copy-configure.log" 2>&1 ||
    fail "configure failed with the new suite's row: $(cat "$work/copy-configure.log")"
# shellcheck disable=SC2016 # for the inner shell to expand
packages='cd "$1" && source tools/lib.sh && suite_packages "$2" program release tests package windows'
new=$(in_new_suite bash -c "$packages" bash "$copy" "$suite") ||
    fail "the new suite's packages: $new"
old=$(bash -c "$packages" bash "$copy" "${last%% *}") || fail "the packages of ${last%% *}: $old"
[[ $new == "$old" ]] || fail "the new suite's packages are not those of ${last%% *}, whose row it copies: $new"
echo "a copy of ${last%% *}'s row, named $suite: configure passes, and its packages are ${last%% *}'s"
