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
# With --check it writes nothing, and fails unless every function the file
# lists is a function of PROGRAM and, on the kind of CPU the list was traced
# on (the file names it), the file lists exactly the functions one run
# executes, in this order; it names what is missing and what is stale.
# After a change of the code path or of the toolchain, a stale list would
# quietly cost the gain. On another kind of CPU the C library runs other
# variants of its string functions, so there the run itself is not compared.
#
# Run by the build, which knows the three: in a build of the package
# preset, `cmake --build build/package --target guarded-demo-startup-order`
# regenerates the file, and the test guarded-demo.startup-order checks it.
# Needs addr2line and nm (binutils); exits with 77 (skipped) without them,
# or where the tracer cannot trace.
set -euo pipefail

check=OFF
if [[ ${1:-} == --check ]]; then
    check=ON
    shift
fi
if (($# != 3)); then
    echo "usage: tools/startup-order.sh [--check] PROGRAM TRACER TOOLCHAIN" >&2
    exit 2
fi
program=$(realpath "$1") tracer=$(realpath "$2") toolchain=$3
cd "$(dirname "$0")/.."
for tool in addr2line nm; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: needs $tool (binutils)"
        exit 77
    fi
done
file=cmake/startup-order.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The kind of CPU, as the C library's choice of function variants sees it:
# the first processor's maker, model and features, the features summed up.
cpu_kind() {
    local block name
    block=$(awk '/^$/ { exit } /^(vendor_id|model name|flags|CPU implementer|CPU architecture|CPU part|Features)[[:space:]]*:/' \
        /proc/cpuinfo)
    name=$(sed -n 's/^\(vendor_id\|model name\|CPU implementer\|CPU part\)[[:space:]]*: //p' <<<"$block" | paste -sd ' ')
    echo "${name:-unknown} (features $(cksum <<<"$block" | cut -d ' ' -f 1))"
}

status=0
"$tracer" "$program" >"$work/offsets" || status=$?
if ((status == 77)); then
    cat "$work/offsets"
    exit 77
fi
((status == 0)) || exit 1
# addr2line writes two lines an address: the function, then file and line.
addr2line -f -e "$program" <"$work/offsets" | awk 'NR % 2 == 1 && $0 != "??" && !seen[$0]++' >"$work/functions"
cpu=$(cpu_kind)
{
    echo "# The functions one run of guarded-demo executes, in the order it first executes"
    echo "# them, for lld's --symbol-ordering-file. Written by tools/startup-order.sh;"
    echo "# the static link uses it only with the toolchain below."
    echo "# toolchain: $toolchain"
    echo "# cpu: $cpu"
    cat "$work/functions"
} >"$work/order"

if [[ $check == OFF ]]; then
    mv "$work/order" "$file"
    echo "$file: $(wc -l <"$work/functions") functions"
    exit 0
fi

# stale WHAT...: the file no longer fits the program; says how, and fails.
stale() {
    echo "$file is stale: regenerate it with cmake --build BUILD --target guarded-demo-startup-order" >&2
    printf '%s\n' "$@" >&2
    exit 1
}

grep -v '^#' "$file" | sort >"$work/listed" || true
nm --defined-only "$program" | awk '{ print $NF }' | sort -u >"$work/symbols"
stale=$(comm -23 "$work/listed" "$work/symbols" | tr '\n' ' ')
[[ -z $stale ]] || stale "listed but not in the program: $stale"
traced_on=$(sed -n 's/^# cpu: //p' "$file")
if [[ $traced_on != "$cpu" ]]; then
    echo "$file: every listed function is in the program; the run is compared only on the CPU it was traced on,"
    echo "  $traced_on, not on this one, $cpu"
    exit 0
fi
if cmp -s "$work/order" "$file"; then
    echo "$file: the $(wc -l <"$work/functions") functions one run executes, in order"
    exit 0
fi
sort "$work/functions" >"$work/run"
stale "run but not listed: $(comm -13 "$work/listed" "$work/run" | tr '\n' ' ')" \
    "listed but not run: $(comm -23 "$work/listed" "$work/run" | tr '\n' ' ')" \
    "$(diff "$file" "$work/order" | head -20)"
