#!/usr/bin/env bash
# tools/startup-order.sh [--check] PROGRAM TRACER TOOLCHAIN
#
# Writes cmake/startup-order.txt: the functions one run of PROGRAM (the
# static release program) executes, in the order it first executes them,
# for lld's --symbol-ordering-file, which lays those functions out side by
# side, so that start-up touches a few pages of code instead of a few dozen
# scattered over the whole binary. TRACER is tools/startup-trace.cpp built
# for this machine; TOOLCHAIN (the compiler and the processor, such as
# "GNU 12.2.0 x86_64") is recorded in the file, and the static link uses the
# file only with that toolchain.
#
# With --check it writes nothing, and fails unless the file already lists
# exactly these functions in this order, naming what it lacks and what is
# stale: after a change of the code path or of the toolchain, a stale list
# would quietly cost the gain.
#
# Run by the build, which knows the three: in a build of the package
# preset, `cmake --build build/package --target guarded-demo-startup-order`
# regenerates the file, and the test guarded-demo.startup-order checks it.
# Needs addr2line (binutils); exits with 77 (skipped) without it.
set -euo pipefail
cd "$(dirname "$0")/.."

check=OFF
if [[ ${1:-} == --check ]]; then
    check=ON
    shift
fi
if (($# != 3)); then
    echo "usage: tools/startup-order.sh [--check] PROGRAM TRACER TOOLCHAIN" >&2
    exit 2
fi
program=$1 tracer=$2 toolchain=$3
if ! command -v addr2line >/dev/null; then
    echo "skipped: needs addr2line (binutils)"
    exit 77
fi
file=cmake/startup-order.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tracer" "$program" >"$work/offsets"
# addr2line writes two lines an address: the function, then file and line.
addr2line -f -e "$program" <"$work/offsets" | awk 'NR % 2 == 1 && $0 != "??" && !seen[$0]++' >"$work/functions"
{
    echo "# The functions one run of guarded-demo executes, in the order it first executes"
    echo "# them, for lld's --symbol-ordering-file. Written by tools/startup-order.sh;"
    echo "# the static link uses it only with the toolchain below."
    echo "# toolchain: $toolchain"
    cat "$work/functions"
} >"$work/order"

if [[ $check == OFF ]]; then
    mv "$work/order" "$file"
    echo "$file: $(wc -l <"$work/functions") functions"
    exit 0
fi
if cmp -s "$work/order" "$file"; then
    echo "$file: the $(wc -l <"$work/functions") functions one run executes, in order"
    exit 0
fi
grep -v '^#' "$file" | sort >"$work/listed" || true
sort "$work/functions" >"$work/run"
echo "$file is stale: regenerate it with cmake --build BUILD --target guarded-demo-startup-order" >&2
echo "run but not listed: $(comm -13 "$work/listed" "$work/run" | tr '\n' ' ')" >&2
echo "listed but not run: $(comm -23 "$work/listed" "$work/run" | tr '\n' ' ')" >&2
diff "$file" "$work/order" | head -20 >&2
exit 1
