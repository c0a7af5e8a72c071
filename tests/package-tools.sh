#!/usr/bin/env bash
# package-tools.sh SOURCE WORK CMAKE [CONFIGURE-ARGUMENT...]
#
# Configures the project in SOURCE with the package preset, in WORK/build,
# with the CMake program CMAKE and the given arguments, on a machine
# without `file`: hidden here, in a mount namespace of its own made by
# unshare, by an empty file mounted over it. Configure must stop, before
# any build, with the one message that names `file` and its Debian
# package, rather than leave CPack to find out after the build and the
# tests. Exits with 77 (skipped) where unshare cannot make the namespace.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

source=$1 work=$2 cmake=$3
shift 3
build=$work/build log=$work/configure.log
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "$*" >&2
    exit 1
}

hide=()
if program=$(command -v file); then
    need_namespace m "to hide file"
    # shellcheck disable=SC2016 # for the inner shell to expand
    hide=("${unshared[@]}" bash -c 'mount --bind /dev/null "$1" && shift && exec "$@"' bash "$program")
fi
if (cd "$source" && "${hide[@]}" "$cmake" --preset package -B "$build" "$@") >"$log" 2>&1; then
    fail "configure of the package preset succeeded without file: $(cat "$log")"
fi
[[ $(grep -c "CMake Error" "$log") == 1 ]] || fail "configure did not stop with one error: $(cat "$log")"
# CMake wraps the message's lines: the words are compared unwrapped.
for words in "needs file (Debian package file)" "apt-get install --no-install-recommends file"; do
    tr -s ' \n' '  ' <"$log" | grep -qF -- "$words" || fail "the message does not say \"$words\": $(cat "$log")"
done
echo "configure of the package preset stops at once without file, and names its package"
