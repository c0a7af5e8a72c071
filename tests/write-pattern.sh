#!/usr/bin/env bash
# write-pattern.sh SIZES FROM PROGRAM...
#
# Runs PROGRAM (after the emulator of a cross build, if any) with its
# standard output on a pipe, under strace, and fails unless it exits with 0,
# its writes to standard output carry exactly the byte counts SIZES
# (separated by spaces), one write for each flush, in that order, and then
# it closes standard output once, successfully, and touches it no more.
# FROM names the file SIZES come from, where they differ.
# Exits with 77 (skipped) where strace is missing or cannot trace here.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

sizes=$1 from=$2
shift 2
need_strace

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Every call on a descriptor, of the program and of the emulator's threads,
# with the file each descriptor stands for (-y): once standard output is
# closed, the number 1 may stand for another file (a sanitizer's pipe).
strace -f -qq -y -e trace=desc -e signal=none -o "$log" "$@" | cat >/dev/null
status=${PIPESTATUS[0]}
if ((status != 0)); then
    echo "exit status $status, expected 0" >&2
    exit 1
fi

# The calls on the pipe that descriptor 1 stood for at the first write to
# it, with their results.
calls=$(awk '
    match($0, /[a-z0-9_]+\(1<pipe:\[[0-9]+\]>/) {
        call = substr($0, RSTART, RLENGTH)
        name = call; sub(/\(.*/, "", name)
        file = call; sub(/^[^(]*\(1/, "", file)
        if (stdout == "" && name == "write") stdout = file
        if (file == stdout) { result = $NF; print name, result }
    }' "$log")
written=$(awk '$1 == "write" { printf "%s ", $2 }' <<<"$calls")
after_writes=$(awk '$1 == "write" { seen = 1; next } seen' <<<"$calls")
if [[ $written != "$sizes " || $after_writes != "close 0" ]]; then
    echo "the calls strace saw:" >&2
    cat "$log" >&2
    echo "on standard output: writes of ${written:-no bytes}(bytes each), then: ${after_writes:-nothing}" >&2
    echo "expected writes of $sizes (from $from), then one close that succeeds and nothing more" >&2
    exit 1
fi
echo "standard output: writes of $sizes, then one close"
