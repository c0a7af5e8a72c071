#!/usr/bin/env bash
# package-tools.sh CASE SOURCE WORK CMAKE [CONFIGURE-ARGUMENT...]
#
# Configures the project in SOURCE as the case says, in WORK/build, with
# the CMake program CMAKE and the given arguments, on a machine without one
# tool: hidden here, in a mount namespace of its own made by unshare, by an
# empty file mounted over it, or missing already. Configure must stop
# before any build, within 5 s of CPU time unless the case says otherwise
# (its own and its children's: a busy machine stretches the clock, not the
# work done before the message), with one error: the project's one line,
# which names the tool and its Debian package on this suite
# (tools/packages.txt, as cmake/RequirePrograms.cmake reads it), or says
# that this suite has none and what to do without it. CASE names the tool:
#   file            the package preset's `file`, which CPack would need
#                   only after the build and the tests (the one case with
#                   no 5 s bound: the check comes after the static link's
#                   probes, which take seconds on a busy machine)
#   cross-compiler  the aarch64 preset's g++, which CMake would look for
#                   itself and name no package
#   target-compiler the g++ of a target that a suite of cmake/suites.txt
#                   leaves out, this suite where one does: there the line
#                   says that the suite has none, and where it is built
#   dpkg-architecture
#                   what names the aarch64 preset's triplet
#   relative-toolchain
#                   the s390x g++, of the release preset with the shared
#                   Linux toolchain file given by a relative name, as
#                   tools/release gives it
#   clang           the clang preset's clang++ (CMAKE_CXX_COMPILER), the same
#   mingw           the windows preset's MinGW g++, the same
#   qemu            the aarch64 preset's emulator, which only the tests run
#   wine            the windows preset's emulator, the same
#   wine-prefix     tools/wine-prefix's wine (not configure, a script)
#   release         tools/release's zip and file, both named in its one
#                   line, which comes before it builds anything
#   release-compiler
#                   the aarch64 g++ of tools/release aarch64, named once
#                   every other tool is there (within 15 s: it reads
#                   every target's toolchain first); skipped where the
#                   release's line names others first
# Exits with 77 (skipped) where unshare cannot make the namespace, or where
# the case's other tools are missing, which would stop configure first.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

case_name=$1 source=$2 work=$3 cmake=$4
skip_prefix="$case_name: "
shift 4
build=$work/build log=$work/configure.log
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "$case_name: $*" >&2
    exit 1
}

# CASE|CONFIGURE ARGUMENTS|THE COMMANDS NAMED|COMMANDS HIDDEN|WHAT MUST BE
# THERE FIRST (commands, or paths)|BOUND IN MS (none if empty); CONFIGURE
# ARGUMENTS - is tools/wine-prefix, and release [TARGET...] tools/release.
gtest=/usr/src/googletest/CMakeLists.txt
# shellcheck disable=SC2016 # for the inner shell to expand
lib=(bash -c 'cd "$1" && source tools/lib.sh && shift && "$@"' bash "$source")
partial=- partial_compiler=-
suite=$("${lib[@]}" ask Suites this)
# left_out_compilers SUITE: PRESET COMPILER of each Linux target that SUITE
# leaves out (cmake/suites.txt).
left_out_compilers() {
    "${lib[@]}" ask Targets rows "$1" | awk -F'|' '$3 == "Linux" && $6 != "" { print $1, $4 }'
}
if [[ $case_name == target-compiler ]]; then
    need dpkg-architecture
    # The first that this suite leaves out, else the first that another
    # suite leaves out.
    left=$(left_out_compilers "$suite" | head -n 1)
    if [[ -z $left ]]; then
        for other in $("${lib[@]}" ask Suites list); do
            left=$(left_out_compilers "$other" | head -n 1)
            [[ -z $left ]] || break
        done
    fi
    read -r partial partial_compiler <<<"$left"
    [[ -n $partial ]] || skip "no suite of cmake/suites.txt leaves out a target"
fi
cases=(
    "file|--preset package|file|file||"
    "cross-compiler|--preset aarch64|aarch64-linux-gnu-g++|aarch64-linux-gnu-g++|dpkg-architecture|5000"
    "target-compiler|--preset $partial|$partial_compiler|$partial_compiler||5000"
    "dpkg-architecture|--preset aarch64|dpkg-architecture|dpkg-architecture||5000"
    "relative-toolchain|--preset release --toolchain cmake/toolchains/linux-cross.cmake -DGUARDED_DEMO_TARGET=s390x|s390x-linux-gnu-g++|s390x-linux-gnu-g++|dpkg-architecture|5000"
    "clang|--preset clang|clang++|clang++||5000"
    "mingw|--preset windows|x86_64-w64-mingw32-g++-posix|x86_64-w64-mingw32-g++-posix||5000"
    "qemu|--preset aarch64|qemu-aarch64|qemu-aarch64-static qemu-aarch64|aarch64-linux-gnu-g++ dpkg-architecture $gtest|5000"
    "wine|--preset windows|wine|wine|x86_64-w64-mingw32-g++-posix $gtest|5000"
    "wine-prefix|-|wine|wine||5000"
    "release|release|zip file|zip file||5000"
    "release-compiler|release aarch64|aarch64-linux-gnu-g++|aarch64-linux-gnu-g++||15000"
)
entry=
for candidate in "${cases[@]}"; do
    [[ ${candidate%%|*} == "$case_name" ]] && entry=$candidate
done
[[ -n $entry ]] || fail "no such case"
IFS='|' read -r _ configure named hidden needed bound <<<"$entry"

for thing in $needed; do
    if [[ $thing == /* ]]; then
        [[ -e $thing ]] || skip "needs $thing"
    else
        need "$thing"
    fi
done

# The paths to hide, of the hidden commands that are there.
paths=()
for command in $hidden; do
    if path=$(command -v "$command"); then paths+=("$path"); fi
done
hide=()
if ((${#paths[@]})); then
    need_namespace m "to hide $hidden"
    # shellcheck disable=SC2016 # for the inner shell to expand
    hide=("${unshared[@]}" bash -c 'while [[ $1 != -- ]]; do mount --bind /dev/null "$1" && shift; done && shift && exec "$@"' \
        bash "${paths[@]}" --)
fi

# The package this suite calls each by, as the one list says, or none.
words=()
install=()
for command in $named; do
    package=$("${lib[@]}" ask RequirePrograms package-of "$command")
    if [[ -n $package ]]; then
        words+=("$command (Debian package $package)")
        install+=("$package")
    else
        words+=("$command (Debian $suite has no package of it)" "-DGUARDED_DEMO_TESTS=OFF")
    fi
done
# The command that installs them, and among its packages each of these,
# with whatever else this machine lacks beside them.
((${#install[@]} == 0)) || words+=("apt-get install --no-install-recommends ")
# A target's compiler where this suite leaves the target out: none to
# install, and the suites that build it named.
if [[ $configure == "--preset "* ]]; then
    preset=${configure#--preset }
    if "${lib[@]}" ask Targets rows | grep -q "^${preset%% *}|.*|[^|]\+\$"; then
        words=("$named (Debian $suite has no package of it)" "as cmake/suites.txt says")
        install=()
    fi
fi

if [[ $configure == - ]]; then
    run=(env "WINEPREFIX=$work/prefix" bash "$source/tools/wine-prefix")
elif [[ $configure == release* ]]; then
    read -ra arguments <<<"${configure#release}"
    run=(bash "$source/tools/release" "${arguments[@]}")
else
    read -ra arguments <<<"$configure"
    run=("$cmake" "${arguments[@]}" -B "$build" "$@")
fi
TIMEFORMAT='%3U %3S'
# The inner braces keep the log's redirection off time's own report.
if { time { (cd "$source" && "${hide[@]}" "${run[@]}") >"$log" 2>&1; }; } 2>"$work/cpu"; then
    fail "${run[*]} succeeded without $named: $(cat "$log")"
fi
read -r user system <"$work/cpu"
took=$((10#${user/./} + 10#${system/./}))
[[ -z $bound ]] || ((took <= bound)) || fail "${run[*]} stopped after $took ms of CPU time, not within $bound ms: $(cat "$log")"
[[ $configure != --* || $(grep -c "CMake Error" "$log") == 1 ]] || fail "configure did not stop with one error: $(cat "$log")"
lines=$(grep -F -- "which this machine lacks" "$log")
[[ -n $lines && $(grep -c '' <<<"$lines") == 1 ]] || fail "not one line of the message: $(cat "$log")"
# The release names every other tool it lacks first, in a line of its own.
[[ $case_name != release-compiler || $lines == *"$named"* ]] || skip "tools/release lacks more first: $lines"
for word in "${words[@]}"; do
    grep -qF -- "$word" <<<"$lines" || fail "the message does not say \"$word\": $(cat "$log")"
done
installing=" ${lines#*apt-get install --no-install-recommends }"
installing="${installing%%.*} "
for package in "${install[@]}"; do
    [[ $installing == *" $package "* ]] || fail "the message does not install $package: $lines"
done
echo "${run[*]} stops in $took ms without $named, in one line: $lines"
