#!/usr/bin/env bash
# deb-architecture.sh SOURCE WORK CMAKE [CONFIGURE-ARGUMENT...]
#
# A cross build's .deb carries its target's Debian architecture, never the
# build machine's. Configures the project in SOURCE for aarch64 Linux in
# WORK with the CMake program CMAKE, the program alone, twice: with
# GUARDED_DEMO_TARGET naming its row of cmake/targets.txt, whose package
# must say the row's architecture; and with a toolchain file of its own
# that names no row, where cpack -G DEB must stop with the one line that
# says why and make no package. Exits with 77 (skipped) without the
# aarch64 cross compiler, dpkg-architecture or dpkg-deb.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

source=$1 work=$2 cmake=$3
shift 3
need aarch64-linux-gnu-g++ dpkg-architecture dpkg-deb "${cmake%/*}/cpack"
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "deb-architecture: $*" >&2
    exit 1
}

# package NAME CONFIGURE-ARGUMENT...: configures and builds WORK/NAME, then
# runs cpack -G DEB there, its output in WORK/NAME.log; its status is
# cpack's.
package() {
    local name=$1
    shift
    if ! { "$cmake" -S "$source" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DGUARDED_DEMO_TESTS=OFF "$@" &&
        "$cmake" --build "$work/$name"; } >"$work/$name.log" 2>&1; then
        fail "$name: the build failed: $(cat "$work/$name.log")"
    fi
    (cd "$work/$name" && "${cmake%/*}/cpack" -G DEB -B packages) >>"$work/$name.log" 2>&1
}

package row "$@" --toolchain "$source/cmake/toolchains/linux-cross.cmake" -DGUARDED_DEMO_TARGET=aarch64 ||
    fail "row: cpack failed: $(cat "$work/row.log")"
debs=("$work"/row/packages/*.deb)
architecture=$(dpkg-deb --field "${debs[0]}" Architecture)
[[ $architecture == arm64 ]] || fail "the aarch64 row's package says Architecture $architecture, not arm64"
echo "-DGUARDED_DEMO_TARGET=aarch64: ${debs[0]##*/}, Architecture arm64"

cat >"$work/own.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
TOOLCHAIN
if package own "$@" --toolchain "$work/own.cmake"; then
    fail "a cross build with no row of cmake/targets.txt made a package: $(ls "$work"/own/packages)"
fi
compgen -G "$work/own/packages/*.deb" >/dev/null && fail "cpack failed, but left a package: $(ls "$work"/own/packages)"
grep -q "This cross build has no Debian architecture for its package" "$work/own.log" ||
    fail "cpack stopped without saying why: $(cat "$work/own.log")"
echo "a toolchain of its own, no row: cpack -G DEB stops, and says why"
