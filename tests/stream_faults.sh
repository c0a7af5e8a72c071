#!/usr/bin/env bash
# stream_faults.sh CASE EXPECTED PROGRAM...
#
# Runs PROGRAM (with the emulator of a cross build in front of it, if any) with its standard streams or its environment disturbed as CASE
# names. In every case it must end within the time limit without a crash and
# write nothing to standard error; where its output still has somewhere to
# go, that output must equal EXPECTED byte for byte.
set -u

case_name=$1
expected=$2
program=("${@:3}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out
err=$work/err
limit=10

fail() {
    echo "$case_name: $*" >&2
    exit 1
}

# The exit status must be one of the given ones (timeout gives 124 on a hang).
expect_status() {
    case " $* " in
    *" $status "*) ;;
    *) fail "exit status $status, expected: $*" ;;
    esac
}

expect_quiet_stderr() {
    if [[ -s $err ]]; then fail "wrote to standard error: $(cat "$err")"; fi
}

expect_output() {
    cmp -s "$out" "$expected" || fail "standard output differs from $expected"
}

case $case_name in
stdout-closed)
    timeout "$limit" "${program[@]}" >&- 2>"$err"
    status=$?
    expect_status 0
    ;;
stdout-full)
    timeout "$limit" "${program[@]}" >/dev/full 2>"$err"
    status=$?
    expect_status 0
    ;;
stdout-reader-gone)
    # The reader exits without reading: the program ends at once, by exiting
    # 0 or by SIGPIPE (status 141) as any filter does.
    timeout "$limit" "${program[@]}" 2>"$err" | head -c 0
    status=${PIPESTATUS[0]}
    expect_status 0 141
    ;;
empty-environment)
    timeout "$limit" env -i "${program[@]}" >"$out" 2>"$err"
    status=$?
    expect_status 0
    expect_output
    ;;
stdin-closed)
    timeout "$limit" "${program[@]}" <&- >"$out" 2>"$err"
    status=$?
    expect_status 0
    expect_output
    ;;
unknown-locale)
    # A locale that no system has: a program that adopts the environment's
    # locale (std::locale("") throws for a name it cannot load) would die here.
    locale=xx_XX.guarded-demo-no-such-locale
    LC_ALL=$locale LANG=$locale timeout "$limit" "${program[@]}" >"$out" 2>"$err"
    status=$?
    expect_status 0
    expect_output
    ;;
*)
    fail "unknown case"
    ;;
esac
expect_quiet_stderr
