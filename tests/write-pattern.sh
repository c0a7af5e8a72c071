#!/usr/bin/env bash
# write-pattern.sh SIZES PROGRAM...
#
# Runs PROGRAM with its standard output on a pipe, under strace, and fails
# unless its writes to standard output carry exactly the byte counts SIZES
# (for example "72 1 72 1 65"): one write for each flush, in that order.
# Exits with 77 (skipped) where strace is missing or cannot trace here.
set -u

sizes=$1
shift
if ! command -v strace >/dev/null; then
    echo "skipped: strace is not installed"
    exit 77
fi
if ! strace -o /dev/null true 2>/dev/null; then
    echo "skipped: strace cannot trace processes here"
    exit 77
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
strace -qq -e trace=write -e signal=none -o "$log" "$@" | cat >/dev/null
status=${PIPESTATUS[0]}
if ((status != 0)); then
    echo "exit status $status, expected 0" >&2
    exit 1
fi

written=$(sed -n 's/^write(1, .*) *= \([0-9][0-9]*\)$/\1/p' "$log" | tr '\n' ' ')
if [[ $written != "$sizes " ]]; then
    echo "writes to standard output of ${written:-no bytes}(bytes each), expected $sizes" >&2
    cat "$log" >&2
    exit 1
fi
echo "writes to standard output: $sizes"
