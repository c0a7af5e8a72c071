#!/usr/bin/env bash
# relink-gnu-ld.sh SOURCE WORK EXPECTED CMAKE CONFIGURE...
#
# A build folder reconfigured with another linker probes its link again:
# configures WORK as the release preset of SOURCE with CMAKE and the
# further arguments CONFIGURE (this build's generator and compiler), which
# picks lld; then reconfigures it with GNU ld (-fuse-ld=bfd), builds it and
# checks that the program writes the report in EXPECTED and that the link
# printed is GNU ld's. Probes cached under names that ignore the linker
# would hand GNU ld lld's options (--pack-dyn-relocs=relr) and the build
# would fail. Skipped (77) where the first configure finds no static link.
set -euo pipefail
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"
if (($# < 4)); then
    echo "usage: relink-gnu-ld.sh SOURCE WORK EXPECTED CMAKE CONFIGURE..." >&2
    exit 2
fi
source=$1 work=$2 expected=$3 cmake=$4
shift 4
need ld.bfd

rm -rf "$work"
mkdir -p "$work"
link() { sed -n 's/^GUARDED_DEMO_STATIC_LINK:INTERNAL=//p' "$work/build/CMakeCache.txt"; }
(cd "$source" && "$cmake" --preset release -B "$work/build" "$@") >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log"
    exit 1
}
[[ -n $(link) ]] || skip "the release preset finds no fully static link with this compiler"
echo "first: $(link)"
(cd "$source" && "$cmake" -B "$work/build" -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=bfd) >"$work/reconfigure.log" 2>&1 || {
    cat "$work/reconfigure.log"
    exit 1
}
echo "with GNU ld: $(link)"
if [[ $(link) == *lld* ]]; then
    echo "the link reconfigured for GNU ld still names lld"
    exit 1
fi
"$cmake" --build "$work/build" --target guarded-demo -j 4 >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    exit 1
}
"$cmake" "-DRUN=$work/build/guarded-demo" "-DEXPECTED=$expected" "-DOUTPUT=$work/output" \
    -P "$(dirname "$0")/RunProgram.cmake"
echo "the program linked by GNU ld writes the exact report"
