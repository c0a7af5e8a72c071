#!/usr/bin/env bash
# startup-faults.sh SPAWN PROGRAM FLOOR BUILD
#
# The start-up order pays: PROGRAM, the static release program, takes at
# most 14 minor page faults more than FLOOR, a static C program that writes
# the same bytes (benchmarks/floor.c), each the median of 15 runs in turn
# by SPAWN (benchmarks/spawn.c). The goal is 12; the margin keeps the test
# from flapping. Checked on this machine's CPU and as each lesser kind of
# CPU it can stand in for (tools/cpus.sh), each of which runs its own
# variants of the C library's string functions. BUILD is the build folder,
# for the message that says how to write the list anew.
set -euo pipefail
# shellcheck source=tools/cpus.sh
source "$(dirname "$0")/../tools/cpus.sh"
if (($# != 4)); then
    echo "usage: startup-faults.sh SPAWN PROGRAM FLOOR BUILD" >&2
    exit 2
fi
spawn=$1 program=$2 floor=$3 build=$4
goal=12 limit=14

failed=()
while read -r name tunables; do
    read -r _ _ _ _ _ _ _ faults floor_faults < <(as_cpu "$tunables" "$spawn" 15 "$program" "$floor")
    above=$((faults - floor_faults))
    printf '%-10s %3d minor faults, the floor %3d: %+d (goal +%d, fails above +%d)\n' \
        "$name" "$faults" "$floor_faults" "$above" "$goal" "$limit"
    ((above <= limit)) || failed+=("$name")
done < <(cpus)

if ((${#failed[@]})); then
    echo "the start-up order does not pay as ${failed[*]}: write this toolchain's list anew with" \
        "cmake --build $build --target guarded-demo-startup-order, and commit it (HACKING.md, \"The start-up order\")"
    exit 1
fi
