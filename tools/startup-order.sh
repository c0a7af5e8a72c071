#!/usr/bin/env bash
# tools/startup-order.sh PROGRAM TRACER FILE
#
# Writes FILE, the start-up order of PROGRAM, for lld's
# --symbol-ordering-file, which lays the functions it names out side by
# side, so that start-up touches a few pages of code instead of a few dozen
# scattered over the whole binary. Run by the build (cmake/StaticLink.cmake)
# on the program linked without an order, whose functions are those of the
# program it then links in this order. TRACER is tools/startup-trace.cpp
# built for this machine.
#
# PROGRAM runs once as each fixed kind of CPU that tools/cpus.sh lists, in
# an empty environment, so that what it runs depends on neither the
# machine's own CPU nor the build's environment. The order is the first
# run's functions in the order they first execute, then each further run's
# new ones; then each of the C library's string function variants (an
# ifunc's: __memcpy_avx_unaligned_erms of memcpy) stands for every variant
# of its function that the program holds, in the order of their names,
# so that a CPU of another kind finds its variants together too, and the
# order is the same whichever variants ran.
#
# Where the system refuses ptrace, FILE is written empty (the link is then
# unordered) and one line says so; any other failure of a run fails.
# Needs addr2line and nm (binutils).
set -euo pipefail
if (($# != 3)); then
    echo "usage: tools/startup-order.sh PROGRAM TRACER FILE" >&2
    exit 2
fi
program=$(realpath "$1") tracer=$(realpath "$2") file=$3
cd "$(dirname "$0")/.."
source tools/lib.sh
source tools/cpus.sh
need addr2line nm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The runs, at once: each steps a few hundred thousand instructions.
names=()
while read -r name tunables; do
    names+=("$name")
    (
        status=0
        env -i "GLIBC_TUNABLES=$tunables" "$tracer" "$program" >"$work/$name.offsets" || status=$?
        echo "$status" >"$work/$name.status"
    ) &
done < <(cpus)
wait
((${#names[@]})) || fail "tools/cpus.sh lists no kind of CPU for $(uname -m)"

runs=()
for name in "${names[@]}"; do
    status=$(<"$work/$name.status")
    if ((status == 77)); then
        : >"$file"
        echo "guarded-demo: the start-up functions are not laid out together: the build could not trace" \
            "the program's start-up ($(sed 's/^skipped: //' "$work/$name.offsets"))"
        exit 0
    fi
    if ((status != 0)); then
        cat "$work/$name.offsets" >&2
        fail "the tracer could not trace $program as $name (status $status)"
    fi
    # addr2line writes two lines an address: the function, then file and line.
    addr2line -f -e "$program" <"$work/$name.offsets" | awk 'NR % 2 == 1 && $0 != "??"' >"$work/$name.functions"
    runs+=("$work/$name.functions")
done

# The program's symbols, by name: its ifuncs (nm's type i) and its functions.
nm --defined-only "$program" | LC_ALL=C sort -k 3 >"$work/symbols"
awk '!seen[$0]++' "${runs[@]}" | awk -v symbols="$work/symbols" '
    BEGIN {
        while ((getline line < symbols) > 0) {
            split(line, field, " ")
            # An ifunc, or its resolver (strcmp_ifunc), which is there where
            # the link has made the ifunc a plain symbol.
            name = field[3]
            if (field[2] ~ /^[tT]$/ && sub(/_ifunc$/, "", name)) field[2] = "i"
            if (field[2] == "i") {
                # The variants of memcpy are __memcpy_*, of __memcpy_chk __memcpy_chk_*.
                prefix[++prefixes] = (name ~ /^__/ ? "" : "__") name "_"
            }
            if (field[2] ~ /^[tTwW]$/) function_name[++functions] = field[3]
        }
        # Each function belongs to the ifunc of the longest prefix it starts with.
        for (f = 1; f <= functions; ++f) {
            best = ""
            for (p = 1; p <= prefixes; ++p) {
                if (index(function_name[f], prefix[p]) == 1 && length(prefix[p]) > length(best)) best = prefix[p]
            }
            if (best != "") {
                family[function_name[f]] = best
                members[best] = members[best] " " function_name[f]
            }
        }
    }
    function emit(name) { if (!(name in emitted)) { emitted[name] = 1; print name } }
    {
        if ($0 in family) {
            count = split(members[family[$0]], member, " ")
            for (m = 1; m <= count; ++m) emit(member[m])
        } else {
            emit($0)
        }
    }
' >"$work/order"
[[ -s $work/order ]] || fail "the runs of $program as ${names[*]} found no function of it"
mv "$work/order" "$file"
