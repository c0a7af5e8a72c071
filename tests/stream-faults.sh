#!/usr/bin/env bash
# stream-faults.sh CASE EXPECTED PROGRAM...
#
# Runs PROGRAM (with the emulator of a cross build in front of it, if any)
# with its standard streams or its environment disturbed as CASE names. In
# every case it must end within the time limit, and:
#   - where standard output takes the whole report, write exactly EXPECTED
#     there, nothing on standard error, and exit with 0;
#   - where standard output refuses a write, exit with 1 after exactly one
#     line on standard error, "guarded-demo: write error: REASON", naming the
#     error of that write; what did get through must be a prefix of EXPECTED;
#   - where the reader of a pipe has gone and SIGPIPE is at its default, die
#     of SIGPIPE, as any filter does, with nothing on standard error.
# For stdout-reader-gone-after-72, PROGRAM is the program behind the helper
# short-reader, which puts its standard output on such a pipe and passes on
# what the reader took.
set -u

case_name=$1
expected=$2
program=("${@:3}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out
err=$work/err
: >"$out"
limit=10

fail() {
    echo "$case_name: $*" >&2
    exit 1
}

# The exit status must be the given one (timeout gives 124 on a hang).
expect_status() {
    ((status == $1)) || fail "exit status $status, expected $1"
}

expect_quiet_stderr() {
    if [[ -s $err ]]; then fail "wrote to standard error: $(cat "$err")"; fi
}

expect_output() {
    cmp -s "$out" "$expected" || fail "standard output differs from $expected"
}

# Status 1 and one line on standard error naming REASON (the Windows C
# runtime ends it with CRLF); BYTES of the report, if given, got through.
expect_write_error() {
    local reason=$1 bytes=${2:-0} line
    expect_status 1
    line=$(tr -d '\r' <"$err")
    [[ $line == "guarded-demo: write error: $reason" && $(wc -l <"$err") -eq 1 ]] ||
        fail "standard error is not the one line \"guarded-demo: write error: $reason\": $(cat "$err")"
    (($(wc -c <"$out") == bytes)) || fail "$(wc -c <"$out") bytes got through, expected $bytes"
    cmp -s "$out" <(head -c "$bytes" "$expected") || fail "what got through is not the start of $expected"
}

# Opens descriptor 4 on a pipe (a FIFO in $work) that has no reader left.
open_pipe_without_reader() {
    mkfifo "$work/fifo"
    # Opening it for reading and writing makes a reader at once, so that the
    # write-only open does not wait for one; then that reader goes.
    exec 3<>"$work/fifo"
    exec 4>"$work/fifo"
    exec 3<&-
}

case $case_name in
stdout-closed)
    timeout "$limit" "${program[@]}" >&- 2>"$err"
    status=$?
    expect_write_error "Bad file descriptor"
    ;;
stdout-read-only)
    : >"$work/read-only"
    timeout "$limit" "${program[@]}" 1<"$work/read-only" 2>"$err"
    status=$?
    expect_write_error "Bad file descriptor"
    ;;
stdout-full)
    timeout "$limit" "${program[@]}" >/dev/full 2>"$err"
    status=$?
    expect_write_error "No space left on device"
    ;;
stdout-reader-gone)
    open_pipe_without_reader
    timeout "$limit" env --default-signal=PIPE "${program[@]}" >&4 4>&- 2>"$err"
    status=$?
    expect_status $((128 + 13))
    expect_quiet_stderr
    ;;
stdout-reader-gone-sigpipe-ignored)
    open_pipe_without_reader
    timeout "$limit" env --ignore-signal=PIPE "${program[@]}" >&4 4>&- 2>"$err"
    status=$?
    expect_write_error "Broken pipe"
    ;;
stdout-reader-gone-after-72)
    # The reader takes the first report, 72 bytes, and goes.
    timeout "$limit" "${program[@]}" >"$out" 2>"$err"
    status=$?
    expect_write_error "Broken pipe" 72
    ;;
stdout-nonblocking-full)
    # A pipe that is full, with O_NONBLOCK set on its open file description
    # (dd sets it on its standard output, which shares that description).
    mkfifo "$work/fifo"
    exec 3<>"$work/fifo"
    dd oflag=nonblock count=0 status=none >&3 || fail "dd cannot set O_NONBLOCK"
    dd if=/dev/zero bs=4096 count=1024 oflag=nonblock status=none >&3 2>/dev/null
    timeout "$limit" "${program[@]}" >&3 3>&- 2>"$err"
    status=$?
    expect_write_error "Resource temporarily unavailable"
    ;;
stdout-file-size-limit)
    # 100 bytes: the first report, the empty line after it, and 27 bytes of
    # the second report.
    timeout "$limit" env --ignore-signal=XFSZ prlimit --fsize=100 -- "${program[@]}" >"$out" 2>"$err"
    status=$?
    expect_write_error "File too large" 100
    ;;
empty-environment)
    timeout "$limit" env -i "${program[@]}" >"$out" 2>"$err"
    status=$?
    expect_status 0
    expect_output
    expect_quiet_stderr
    ;;
stdin-closed)
    timeout "$limit" "${program[@]}" <&- >"$out" 2>"$err"
    status=$?
    expect_status 0
    expect_output
    expect_quiet_stderr
    ;;
unknown-locale)
    # A locale that no system has: a program that adopts the environment's
    # locale (std::locale("") throws for a name it cannot load) would die here.
    locale=xx_XX.guarded-demo-no-such-locale
    LC_ALL=$locale LANG=$locale timeout "$limit" "${program[@]}" >"$out" 2>"$err"
    status=$?
    expect_status 0
    expect_output
    expect_quiet_stderr
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "$case_name: passed"
