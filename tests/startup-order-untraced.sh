#!/usr/bin/env bash
# startup-order-untraced.sh SOURCE WORK EXPECTED CMAKE CONFIGURE...
#
# Where the system refuses ptrace, the build cannot trace the start-up
# order: it links the program unordered, says so in one line, and does not
# fail. Configures WORK as the release preset of SOURCE with CMAKE and the
# further arguments CONFIGURE (this build's generator, compiler and
# toolchain file), builds the program under strace, which makes every
# ptrace(2) of the build fail with EPERM (and, by a seccomp filter, stops
# the build at no other call), and checks the build's one line,
# the empty order and that the program writes the report in EXPECTED.
# Skipped (77) where the release preset would lay out no start-up order.
set -euo pipefail
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
if (($# < 4)); then
    echo "usage: startup-order-untraced.sh SOURCE WORK EXPECTED CMAKE CONFIGURE..." >&2
    exit 2
fi
source=$1 work=$2 expected=$3 cmake=$4
shift 4
need_strace

rm -rf "$work"
mkdir -p "$work"
(cd "$source" && "$cmake" --preset release -B "$work/build" "$@") >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log"
    exit 1
}
link=$(sed -n 's/^GUARDED_DEMO_STATIC_LINK:INTERNAL=//p' "$work/build/CMakeCache.txt")
[[ $link == *", start-up functions laid out together by lld"* ]] ||
    skip "the release preset lays out no start-up order with this compiler (its link: ${link:-none})"
strace -f --seccomp-bpf -qq -o /dev/null -e trace=ptrace -e inject=ptrace:error=EPERM \
    "$cmake" --build "$work/build" --target guarded-demo -j 4 >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    echo "the build failed where it could not trace"
    exit 1
}
said="guarded-demo: the start-up functions are not laid out together: the build could not trace the program's start-up (the system refuses ptrace here)"
lines=$(grep -c 'not laid out together' "$work/build.log" || true)
if ((lines != 1)) || ! grep -qxF "$said" "$work/build.log"; then
    cat "$work/build.log"
    echo "the build did not say in one line that it could not trace; expected: $said"
    exit 1
fi
echo "the build says: $said"
order=$work/build/startup-order.txt
if [[ ! -f $order || -s $order ]]; then
    echo "$order is not there and empty: the program was not linked unordered"
    exit 1
fi
"$cmake" "-DRUN=$work/build/guarded-demo" "-DEXPECTED=$expected" "-DOUTPUT=$work/output" \
    -P "$(dirname "$0")/RunProgram.cmake"
echo "the program linked unordered writes the exact report"
