#!/usr/bin/env bash
# startup-faults.sh SPAWN PROGRAM FLOOR ORDER
#
# The start-up order pays: PROGRAM, the static release program, takes at
# most 14 minor page faults more than FLOOR, a static C program that writes
# the same bytes (benchmarks/floor.c), each the median of 15 runs in turn
# by SPAWN (benchmarks/spawn.c). The goal is 12; the margin keeps the test
# from flapping. Checked on this machine's CPU and as each kind of CPU it
# can stand in for (tools/cpus.sh), each of which runs its own variants of
# the C library's string functions. ORDER is the order the build traced and
# linked PROGRAM in; where it is empty, the build could not trace, linked
# the program unordered and said so, and the test is skipped.
set -euo pipefail
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
# shellcheck source=tools/cpus.sh
source "$(dirname "$0")/../tools/cpus.sh"
if (($# != 4)); then
    echo "usage: startup-faults.sh SPAWN PROGRAM FLOOR ORDER" >&2
    exit 2
fi
spawn=$1 program=$2 floor=$3 order=$4
goal=12 limit=14
[[ -s $order ]] || skip "the build could not trace the start-up, so $order is empty and the program unordered"

failed=()
while read -r name tunables; do
    read -r _ _ _ _ _ _ _ faults floor_faults < <(as_cpu "$tunables" "$spawn" 15 "$program" "$floor")
    above=$((faults - floor_faults))
    printf '%-12s %3d minor faults, the floor %3d: %+d (goal +%d, fails above +%d)\n' \
        "$name" "$faults" "$floor_faults" "$above" "$goal" "$limit"
    ((above <= limit)) || failed+=("$name")
done < <(
    echo "this-cpu"
    cpus
)

if ((${#failed[@]})); then
    echo "the start-up order does not pay as ${failed[*]}: linked in the order the build traced ($order)," \
        "the program takes more than $limit faults above the floor (HACKING.md, \"The start-up order\")"
    exit 1
fi
