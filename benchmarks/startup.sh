#!/usr/bin/env bash
# benchmarks/startup.sh [ROUNDS]
#
# Measures the start-up cost of guarded-demo: the release build (a static
# PIE), the same program linked dynamically and with a plain -static link, and
# benchmarks/floor.c, a static C program that writes the same bytes in the
# same five writes. Prints each one's
# instruction count under callgrind, in this environment and in an empty one
# (glibc's start-up reads the environment, so the count grows with it), and
# the median wall time over ROUNDS rounds (default 2000) in which each of them
# runs once, in an order that rotates from round to round.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-2000}
work=build/startup
mkdir -p "$work"

cmake --preset release >/dev/null
cmake --build --preset release --target guarded-demo >/dev/null
# The variants take every setting from the release preset but the link.
cmake --preset release -B "$work/dynamic" -DGUARDED_DEMO_STATIC=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/dynamic" --target guarded-demo >/dev/null
cmake --preset release -B "$work/plain-static" -DGUARDED_DEMO_STATIC=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
cmake --build "$work/plain-static" --target guarded-demo >/dev/null
cc -O2 -static -o "$work/floor" benchmarks/floor.c

names=(dynamic static plain floor)
declare -A program=([dynamic]=$work/dynamic/guarded-demo [static]=build/release/guarded-demo
    [plain]=$work/plain-static/guarded-demo [floor]=$work/floor)

for name in "${names[@]}"; do
    "${program[$name]}" | cmp -s - tests/expected_output.txt || {
        echo "$name: output differs from tests/expected_output.txt" >&2
        exit 1
    }
done

instructions() {
    "$@" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program_path" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}

# Wall time of one run in microseconds.
wall() {
    local start=${EPOCHREALTIME/./}
    "$1" >/dev/null
    echo $((${EPOCHREALTIME/./} - start))
}

for name in "${names[@]}"; do : >"$work/$name.times"; done
for ((round = 0; round < rounds; round++)); do
    for ((k = 0; k < ${#names[@]}; k++)); do
        name=${names[(round + k) % ${#names[@]}]}
        wall "${program[$name]}" >>"$work/$name.times"
    done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-8s %14s %14s %12s\n' build instructions "(empty env)" "median wall"
for name in "${names[@]}"; do
    program_path=${program[$name]}
    here=$(instructions)
    empty=$(instructions env -i)
    printf '%-8s %14s %14s %9s us\n' "$name" "$here" "$empty" "$(median "$work/$name.times")"
done
