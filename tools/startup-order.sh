#!/usr/bin/env bash
# tools/startup-order.sh PROGRAM TRACER FILE TOOLCHAIN
#
# Writes FILE, the start-up order of one toolchain: the functions that runs
# of PROGRAM (the static release program) execute, in the order they first
# execute them, for lld's --symbol-ordering-file, which lays those
# functions out side by side, so that start-up touches a few pages of code
# instead of a few dozen scattered over the whole binary. TRACER is
# tools/startup-trace.cpp built for this machine; TOOLCHAIN (compiler,
# version, processor and C library, such as "GNU 12.2.0 x86_64 glibc 2.36")
# is recorded in the file, whose name the build derives from it.
#
# PROGRAM runs once on this machine's own CPU, then once as each lesser
# kind of CPU that tools/cpus.sh lists: those run other variants of the C
# library's string functions. The list is the first run's functions, then
# each further run's new ones: the variants of every kind of CPU are laid
# out beside the rest, so that the order pays on any of them.
#
# Run by the build, which knows the four: `cmake --build BUILD --target
# guarded-demo-startup-order` (HACKING.md, "The start-up order"). Needs
# addr2line (binutils); fails without it, or where the tracer cannot trace.
set -euo pipefail
if (($# != 4)); then
    echo "usage: tools/startup-order.sh PROGRAM TRACER FILE TOOLCHAIN" >&2
    exit 2
fi
program=$(realpath "$1") tracer=$(realpath "$2") file=$3 toolchain=$4
cd "$(dirname "$0")/.."
source tools/lib.sh
source tools/cpus.sh
need addr2line
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

runs=()
while read -r name tunables; do
    status=0
    as_cpu "$tunables" "$tracer" "$program" >"$work/$name.offsets" || status=$?
    if ((status != 0)); then
        cat "$work/$name.offsets" >&2
        fail "the tracer could not trace $program as $name (status $status)"
    fi
    # addr2line writes two lines an address: the function, then file and line.
    addr2line -f -e "$program" <"$work/$name.offsets" | awk 'NR % 2 == 1 && $0 != "??"' >"$work/$name.functions"
    runs+=("$work/$name.functions")
    echo "$name: $(sort -u "$work/$name.functions" | wc -l) functions"
done < <(cpus)

mkdir -p "$(dirname "$file")"
{
    echo "# The functions that runs of guarded-demo execute, in the order they first"
    echo "# execute them, for lld's --symbol-ordering-file: a run on the CPU it was"
    echo "# traced on, then the new functions of each lesser kind of CPU. Written by"
    echo "# tools/startup-order.sh; the static link uses it with this toolchain only."
    echo "# toolchain: $toolchain"
    awk '!seen[$0]++' "${runs[@]}"
} >"$work/order"
mv "$work/order" "$file"
echo "$file: $(grep -vc '^#' "$file") functions"
