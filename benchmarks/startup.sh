#!/usr/bin/env bash
# benchmarks/startup.sh [PAIRS]
#
# Measures the start-up of guarded-demo against a floor: benchmarks/floor.c,
# a C program that writes the same bytes in the same writes and does
# nothing else, its writes the fixture's (benchmarks/FloorText.cmake), built
# with `cc -O2 -static`. The program's whole cost is its start-up, so the
# three figures are all of it:
#
#   instructions  executed, counted by valgrind --tool=callgrind, in this
#                 environment and in an empty one (the C library's start-up
#                 reads the environment, so the count grows with it);
#   minor faults  the median of 9 runs under /usr/bin/time -f %R; they set
#                 most of the wall time;
#   wall          the median, over PAIRS runs of the program and the floor in
#                 turn (default 2000), of the ratio of their wall times, from
#                 benchmarks/spawn.c, a spawner pinned to one CPU.
#
# Builds measured: the release preset's program; the same linked by GNU ld,
# which cannot lay out the start-up functions together; the same with a plain
# -static link; and the same linked dynamically. Needs valgrind, time and a
# C compiler beside the release preset's prerequisites.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh
need cmake valgrind callgrind_annotate:valgrind /usr/bin/time:time cc:gcc

pairs=${1:-2000}
work=build/startup
mkdir -p "$work"

cmake --preset release >/dev/null
cmake --build --preset release --target guarded-demo >/dev/null
# The variants take every setting from the release preset but the link.
variant() {
    local name=$1
    shift
    cmake --preset release -B "$work/$name" "$@" >/dev/null
    cmake --build "$work/$name" --target guarded-demo >/dev/null
}
variant gnu-ld -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=bfd
variant plain-static -DGUARDED_DEMO_STATIC=OFF -DCMAKE_EXE_LINKER_FLAGS=-static
variant dynamic -DGUARDED_DEMO_STATIC=OFF
# The floor's reports are the fixture's, written into its header first.
cmake -DINPUT=tests/expected-output.txt "-DOUTPUT=$work/floor-text/floor-text.h" -P benchmarks/FloorText.cmake
cc -O2 -static -I "$work/floor-text" -o "$work/floor" benchmarks/floor.c
cc -O2 -o "$work/spawn" benchmarks/spawn.c

names=(release gnu-ld plain-static dynamic floor)
declare -A program=([release]=build/release/guarded-demo [gnu-ld]=$work/gnu-ld/guarded-demo
    [plain-static]=$work/plain-static/guarded-demo [dynamic]=$work/dynamic/guarded-demo [floor]=$work/floor)
declare -A label=([release]="release preset (static PIE, lld, start-up order)"
    [gnu-ld]="the same linked by GNU ld (no start-up order)" [plain-static]="the same, plain -static"
    [dynamic]="the same, linked dynamically" [floor]="floor: static C program")

# Each writes the exact report, and nothing else, and exits with 0.
for name in "${names[@]}"; do
    check_report "$name" UNIX "${program[$name]}" >/dev/null
done

instructions() {
    "$@" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$path" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}
median_faults() {
    for _ in 1 2 3 4 5 6 7 8 9; do
        /usr/bin/time -f %R "$path" 2>&1 >/dev/null | tail -1
    done | sort -n | sed -n 5p
}

declare -A here empty faults wall
for name in "${names[@]}"; do
    path=${program[$name]}
    here[$name]=$(instructions)
    empty[$name]=$(instructions env -i)
    faults[$name]=$(median_faults)
    if [[ $name == floor ]]; then
        wall[$name]=1.000
    else
        wall[$name]=$("$work/spawn" "$pairs" "$path" "${program[floor]}" | awk '{ print $2 }')
    fi
done

# Where the figures come from: they depend on the machine and the toolchain.
echo "$(date -u +%F), $(uname -m), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
    "$(nproc) cores; $(sed -n 's/^PRETTY_NAME=//p' /etc/os-release | tr -d '"')"
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/release/CMakeCache.txt)
echo "toolchain: $("$compiler" --version | head -1);" \
    "$(ld.lld --version 2>/dev/null | head -1)"
echo
# Above the floor, not a multiple of it, and in the empty environment:
# what both pay (the C library's start-up, which grows with the environment
# and differs by CPU) moves from machine to machine, and what the program
# pays on top of it does not.
printf '%-50s %12s %12s %10s %7s %8s %7s\n' build instructions "(empty env)" "- floor" faults "- floor" "wall x"
for name in "${names[@]}"; do
    printf '%-50s %12s %12s %+10d %7s %+8d %7s\n' "${label[$name]}" "${here[$name]}" "${empty[$name]}" \
        $((empty[$name] - empty[floor])) "${faults[$name]}" $((faults[$name] - faults[floor])) "${wall[$name]}"
done

# Where the release program's instructions above the floor go: the inclusive
# counts of the three parts of its start-up that the floor does not have.
path=${program[release]}
valgrind --tool=callgrind --callgrind-out-file="$work/release.callgrind" "$path" >/dev/null 2>&1
echo
echo "release preset, instructions by part (inclusive):"
callgrind_annotate --inclusive=yes "$work/release.callgrind" 2>/dev/null |
    awk '/std::ios_base::Init::Init\(\)|:__cxa_throw |:_dl_relocate_static_pie / {
        sub(/ \[.*/, ""); sub(/\?\?\?:/, ""); printf "  %-12s %s\n", $1, $3 }'
# The floor's own share of libgcc's registration of its unwind tables,
# which a plain static link makes at start, and which g++ 13's libgcc makes
# walk every table at once: the floor pays it, the static PIE does not.
valgrind --tool=callgrind --callgrind-out-file="$work/floor.callgrind" "${program[floor]}" >/dev/null 2>&1
echo "floor, instructions in __register_frame_info (inclusive):" \
    "$(callgrind_annotate --inclusive=yes --threshold=100 "$work/floor.callgrind" 2>/dev/null |
        awk '/:__register_frame_info / { print $1; found = 1; exit } END { if (!found) print 0 }')"
