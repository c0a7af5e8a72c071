#!/usr/bin/env bash
# table-rows.sh SOURCE WORK CMAKE [CONFIGURE-ARGUMENT...]
#
# What a row of the tables does, and what a wrong one says, with the CMake
# program CMAKE and the given arguments:
#
# A Debian suite is one row of cmake/suites.txt. On a machine whose
# /etc/os-release names a Debian suite that the table has no row for (made
# so here, in a mount namespace of its own made by unshare, with a file
# mounted over it), configure of the project in SOURCE, .ci/run and the
# scripts' questions each stop in one line that names the suite and the
# table, rather than take another suite's packages, or fewer. With a copy
# of the table's last row under the new name added, to a copy of the
# project in WORK, configure passes and the new suite has the packages of
# the one it was copied from; and where that row leaves out aarch64 for
# its toolchain, configure of the aarch64 preset stops in one line that
# says why, though the compiler is installed.
#
# A target's row of cmake/targets.txt whose emulator the installed qemu
# package has no program of (a row of powerpc's architecture whose qemu=
# key names none) stops configure in one line that names the key and the
# programs that come nearest (qemu-ppc and the like), not a package to
# install.
#
# The rows are taken from the tables' readers (cmake/Suites.cmake) and
# added to the copy's tables; the script reads no table itself.
#
# Exits with 77 (skipped) where the namespace cannot be made, or the
# aarch64 and powerpc compilers and qemu are missing.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

source=$1 work=$2 cmake=$3
shift 3
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "table-rows: $*" >&2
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
    [[ -n $lines && $(grep -c '' <<<"$lines") == 1 ]] || fail "$1 did not stop with the one line: $(cat "$2")"
    echo "$1: $lines"
}

if in_new_suite "$cmake" -S "$source" -B "$work/build" -DGUARDED_DEMO_TESTS=OFF "$@" >"$work/configure.log" 2>&1; then
    fail "configure passed on a suite with no row: $(cat "$work/configure.log")"
fi
[[ $(grep -c "CMake Error" "$work/configure.log") == 1 ]] || fail "configure did not stop with one error: $(cat "$work/configure.log")"
stops configure "$work/configure.log"
# shellcheck disable=SC2016 # for the inner shell to expand
if in_new_suite bash -c 'cd "$1" && source tools/lib.sh && ask RequirePrograms packages "$(ask Suites this)"' bash \
    "$source" >"$work/query.log" 2>&1; then
    fail "the scripts' question of the packages passed on a suite with no row: $(cat "$work/query.log")"
fi
stops "the scripts' question" "$work/query.log"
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
# shellcheck disable=SC2016 # for the inner shell to expand
ask=(bash -c 'cd "$1" && source tools/lib.sh && shift && ask Suites "$@"' bash "$source")
last=$("${ask[@]}" list | tail -n 1)
row=$("${ask[@]}" row "$last")
# The same row, but for aarch64, which it leaves out for its toolchain
# (below): the packages of the tasks compared have no cross compiler.
[[ $row == *" broken-toolchain=-"* ]] || fail "the row of $last leaves out a toolchain already: $row"
echo "$suite ${row/ broken-toolchain=-/ broken-toolchain=aarch64}" >>"$copy/cmake/suites.txt"
in_new_suite "$cmake" -S "$copy" -B "$work/copy-build" -DGUARDED_DEMO_TESTS=OFF "$@" >"$work/copy-configure.log" 2>&1 ||
    fail "configure failed with the new suite's row: $(cat "$work/copy-configure.log")"
# shellcheck disable=SC2016 # for the inner shell to expand
packages='cd "$1" && source tools/lib.sh && ask RequirePrograms packages "$2" program release tests package windows'
new=$(in_new_suite bash -c "$packages" bash "$copy" "$suite") || fail "the new suite's packages: $new"
old=$(bash -c "$packages" bash "$copy" "$last") || fail "the packages of $last: $old"
[[ $new == "$old" ]] || fail "the new suite's packages are not those of $last, whose row it copies: $new"
echo "a copy of $last's row, named $suite: configure passes, and its packages are $last's"

need aarch64-linux-gnu-g++ powerpc-linux-gnu-g++ dpkg-architecture dpkg-query
# configure_stops WHAT LOG WORD... : configure, into LOG, stopped in one
# error, within 5 s, whose one line holds every WORD.
configure_stops() {
    local what=$1 log=$2 line word
    shift 2
    [[ $(grep -c "CMake Error" "$log") == 1 ]] || fail "$what: configure did not stop with one error: $(cat "$log")"
    line=$(grep -F " guarded-demo: " "$log")
    [[ -n $line && $(grep -c '' <<<"$line") == 1 ]] || fail "$what: not one line of the message: $(cat "$log")"
    for word in "$@"; do
        grep -qF -- "$word" <<<"$line" || fail "$what: the message does not say \"$word\": $line"
    done
    echo "$what: $line"
}

# A target that the suite leaves out for its toolchain, whose compiler is here.
if (cd "$copy" && in_new_suite "$cmake" --preset aarch64 -B "$work/left-out" "$@") >"$work/left-out.log" 2>&1; then
    fail "the aarch64 preset configured on a suite that leaves it out: $(cat "$work/left-out.log")"
fi
configure_stops "aarch64, left out with its compiler installed" "$work/left-out.log" \
    "builds aarch64, which Debian $suite leaves out" "cross toolchain for it do not run" "as cmake/suites.txt says"

# A target's row whose emulator the installed qemu has not: powerpc's
# architecture again, with a key that names no emulator of any qemu.
echo "powerpc-wrong powerpc-wrong-linux powerpc qemu=qemu-powerpc-wrong" >>"$copy/cmake/targets.txt"
if (cd "$copy" && "$cmake" -S . -B "$work/emulator" --toolchain cmake/toolchains/linux-cross.cmake \
    -DGUARDED_DEMO_TARGET=powerpc-wrong -DFETCHCONTENT_SOURCE_DIR_GOOGLETEST=/usr/src/googletest "$@") \
    >"$work/emulator.log" 2>&1; then
    fail "a powerpc build configured without its emulator: $(cat "$work/emulator.log")"
fi
configure_stops "powerpc with a wrong qemu= key" "$work/emulator.log" "needs qemu-powerpc-wrong" "installed, has not" \
    "the key qemu= of the row of powerpc-wrong" "that come nearest: qemu-p"
