#!/usr/bin/env bash
# stream-faults.sh CASE EXPECTED WRITES PROGRAM...
#
# Runs PROGRAM (with the emulator of a cross build in front of it, if any)
# with its standard streams or its environment disturbed as CASE names. In
# every case it must end within the time limit, and:
#   - where standard output takes the whole report, write exactly EXPECTED
#     there, nothing on standard error, and exit with 0;
#   - where standard output refuses a write, or its close fails, exit with 1
#     after exactly one line on standard error, "guarded-demo: write error:
#     REASON", naming the first failure; what did get through must be a
#     prefix of EXPECTED;
#   - where a signal's default action ends it (a pipe whose reader has gone,
#     a file-size limit), die of that signal, with nothing on standard error;
#   - where memory is too short (memory-limits), fail in a way that says so:
#     see that case.
# EXPECTED is the fixture in the target's line ends, and WRITES the sizes
# of the writes in which the program sends it to a pipe, in order, in
# bytes, separated by spaces: both from tests/expected-output.txt, the one
# home of the report, which every failure that depends on its bytes names.
# For stdout-reader-gone-after-first-report, PROGRAM is the program behind
# the helper short-reader, which puts its standard output on a pipe whose
# reader goes after the first write, and passes on what the reader took.
#
# A case that needs a tool or a facility this machine lacks says so and
# exits with 77, which the test runner reports as skipped.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

case_name=$1
expected=$2
read -ra writes <<<"$3"
program=("${@:4}")
fixture=$(dirname "$0")/expected-output.txt
skip_prefix="$case_name: "
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out
err=$work/err
: >"$out"
# Each run's bound, in seconds; and 5 s more before timeout kills what
# outlives its SIGTERM: strace, tracing an emulator that retries a write
# the case makes take nothing (qemu 10.0's own message of a crash), did.
limit=10

fail() {
    echo "$case_name: $*" >&2
    exit 1
}

# env --default-signal and --ignore-signal: GNU coreutils 8.31 and later.
need_env_signals() {
    env --default-signal=PIPE --ignore-signal=XFSZ true 2>/dev/null ||
        skip "needs env --default-signal and --ignore-signal (GNU coreutils 8.31)"
}

# The exit status must be the given one (timeout gives 124 on a hang, 137
# where it had to kill); standard error, where it says why, goes with it.
expect_status() {
    ((status == $1)) && return
    local said=
    [[ -s $err ]] && said="; standard error: $(cat "$err")"
    fail "exit status $status, expected $1$said"
}

expect_quiet_stderr() {
    if [[ -s $err ]]; then fail "wrote to standard error: $(cat "$err")"; fi
}

# What differs, line by line, from the report (or its first BYTES).
differences() {
    diff <(head -c "${1:-$(wc -c <"$expected")}" "$expected") "$out" | sed 's/^/  /'
}

expect_output() {
    cmp -s "$out" "$expected" || fail "standard output differs from $fixture (< expected, > written):
$(differences)"
}

# The bytes of the first COUNT writes of the report.
bytes_of_writes() {
    local count=$1 sum=0 size
    for size in "${writes[@]:0:count}"; do sum=$((sum + size)); done
    echo "$sum"
}

# BYTES of the report, the first ones, got through (all of them without
# BYTES): WHAT says which, for the message.
expect_prefix() {
    local bytes=${1:-$(wc -c <"$expected")} what=${2:-the whole report}
    (($(wc -c <"$out") == bytes)) ||
        fail "$(wc -c <"$out") bytes got through, expected $bytes: $what ($fixture, in writes of ${writes[*]} bytes)"
    cmp -s "$out" <(head -c "$bytes" "$expected") ||
        fail "what got through is not the start of $fixture (< expected, > written):
$(differences "$bytes")"
}

# Status 1 and one line on standard error naming REASON (the Windows C
# runtime ends it with CRLF); BYTES of the report, if given, got through,
# which WHAT names.
expect_write_error() {
    local reason=$1 bytes=${2:-0} what=${3:-none of the report} line
    expect_status 1
    line=$(tr -d '\r' <"$err")
    [[ $line == "guarded-demo: write error: $reason" && $(wc -l <"$err") -eq 1 ]] ||
        fail "standard error is not the one line \"guarded-demo: write error: $reason\": $(cat "$err")"
    expect_prefix "$bytes" "$what"
}

# Death by the signal NAME, with nothing on standard error but what timeout
# itself says of a core dump (a core_pattern pipe takes one whatever the
# core size limit).
expect_signal() {
    expect_status $((128 + $(kill -l "$1")))
    sed -i '/^timeout: the monitored command dumped core$/d' "$err"
    expect_quiet_stderr
}

# Opens descriptor 4 on a pipe (a FIFO in $work) that has no reader left.
open_pipe_without_reader() {
    need mkfifo
    mkfifo "$work/fifo"
    # Opening it for reading and writing makes a reader at once, so that the
    # write-only open does not wait for one; then that reader goes.
    exec 3<>"$work/fifo"
    exec 4>"$work/fifo"
    exec 3<&-
}

# Runs the program with standard output on $out and standard error on $err,
# under strace with the options given, which traces the calls on FILE alone
# (-P): the program's, and those of the emulator that runs it.
run_traced() {
    local file=$1
    shift
    need_strace
    # -P names a file the program writes to, not one this line reads.
    # shellcheck disable=SC2094
    timeout -k 5 "$limit" strace -f -qq -o "$work/strace" -P "$file" -e trace=close,write "$@" "${program[@]}" \
        >"$out" 2>"$err"
    status=$?
}

# The program must have made exactly COUNT writes to descriptor DESCRIPTOR;
# WHAT, if given, says where COUNT comes from.
expect_writes() {
    local count
    count=$(grep -c "write($2, " "$work/strace")
    ((count == $1)) || fail "$count writes to descriptor $2, expected $1${3:+: $3}: $(cat "$work/strace")"
}

# Runs the program with close(2) of standard output failing with ERRNO;
# further strace options may follow. The close must have been made, and
# made to fail.
run_with_failing_close() {
    local errno=$1
    shift
    run_traced "$out" -e "inject=close:error=$errno" "$@"
    grep -q "close(1) .*(INJECTED)" "$work/strace" || fail "standard output was not closed: $(cat "$work/strace")"
}

# limited_run RESOURCE BYTES: runs the program with prlimit's limit RESOURCE
# (as, data) at BYTES, and no core file; its outcome must be one that the
# README's exit status names (below, at memory-limits).
limited_run() {
    # The braces take the shell's own line about a killed child.
    { timeout -k 5 "$limit" prlimit --core=0 "--$1=$2" -- "${program[@]}" >"$out" 2>"$err"; } 2>/dev/null
    status=$?
    outcomes[status]=$((${outcomes[status]:-0} + 1))
    local at="under --$1=$2" line
    case $status in
    0)
        cmp -s "$out" "$expected" || fail "$at: exit status 0, and standard output differs from $fixture (< expected, > written):
$(differences)"
        [[ ! -s $err ]] || fail "$at: exit status 0, and standard error has: $(cat "$err")"
        ;;
    1)
        line=$(cat "$err")
        [[ $line == "guarded-demo: write error: "?* && $(wc -l <"$err") -eq 1 ]] ||
            fail "$at: exit status 1 without the one line of a write error: $line"
        cmp -s "$out" <(head -c "$(wc -c <"$out")" "$expected") || fail "$at: what got through is not the start of $fixture"
        ;;
    127)
        # glibc's start-up, or the dynamic loader's, before main.
        [[ ! -s $out ]] || fail "$at: exit status 127 after output"
        ;;
    $((128 + $(kill -l ABRT))))
        # The C++ runtime cannot allocate what a throw needs, and terminates.
        cmp -s "$out" <(head -c "$(wc -c <"$out")" "$expected") || fail "$at: what got through is not the start of $fixture"
        ;;
    $((128 + $(kill -l SEGV))))
        # The kernel's exec, which cannot map the program and kills it, or
        # glibc 2.36's static start-up, whose fatal error (no memory for
        # its library path) dies so: before main, and silent.
        [[ ! -s $out && ! -s $err ]] || fail "$at: SIGSEGV after output: $(cat "$err")"
        ;;
    *)
        fail "$at: exit status $status: $(cat "$err")"
        ;;
    esac
}

need timeout
case $case_name in
stdout-closed)
    timeout -k 5 "$limit" "${program[@]}" >&- 2>"$err"
    status=$?
    expect_write_error "Bad file descriptor"
    ;;
stdout-read-only)
    : >"$work/read-only"
    timeout -k 5 "$limit" "${program[@]}" 1<"$work/read-only" 2>"$err"
    status=$?
    expect_write_error "Bad file descriptor"
    ;;
stdout-full)
    [[ -c /dev/full ]] || skip "needs /dev/full"
    timeout -k 5 "$limit" "${program[@]}" >/dev/full 2>"$err"
    status=$?
    expect_write_error "No space left on device"
    ;;
stdout-full-stderr-closed)
    # The line cannot be written either; the status still says what happened.
    [[ -c /dev/full ]] || skip "needs /dev/full"
    timeout -k 5 "$limit" "${program[@]}" >/dev/full 2>&-
    status=$?
    expect_status 1
    ;;
stdout-full-stderr-reader-gone)
    [[ -c /dev/full ]] || skip "needs /dev/full"
    need_env_signals
    open_pipe_without_reader
    timeout -k 5 "$limit" env --default-signal=PIPE "${program[@]}" >/dev/full 2>&4 4>&-
    status=$?
    expect_status $((128 + $(kill -l PIPE)))
    ;;
stdout-close-fails-eio | stdout-close-fails-enospc | stdout-close-fails-edquot)
    # Filesystems that write back late (NFS, FUSE with a writeback cache)
    # report a lost write at close: every write went through, the report did not.
    errno=${case_name##*-}
    run_with_failing_close "${errno^^}"
    declare -A reasons=([eio]="Input/output error" [enospc]="No space left on device" [edquot]="Disk quota exceeded")
    expect_write_error "${reasons[$errno]}" "$(wc -c <"$expected")" "the whole report"
    ;;
stdout-write-fails-then-close-fails)
    # The first failure is the reason; the close's own does not replace it.
    run_with_failing_close EIO -e inject=write:error=ENOSPC
    expect_write_error "No space left on device"
    ;;
stdout-write-returns-0 | stdout-write-returns-0-from-third | stdout-write-returns-0-once)
    # A write that takes nothing (a FUSE file with direct I/O whose
    # filesystem answers 0) is a failure, reported as the standard tools
    # report it; made once, not retried, so the program ends at once. A
    # single one is not retried either: nothing tells it from the first of
    # many. The case: which writes take nothing (strace's when=, the first
    # one's number); the program makes no write after that one, and those
    # before it got through (from the third write on, the first report and
    # the empty line after it).
    declare -A rows=([stdout-write-returns-0]=1+ [stdout-write-returns-0-from-third]=3+
        [stdout-write-returns-0-once]=3)
    when=${rows[$case_name]}
    made=${when%+}
    run_traced "$out" -e "inject=write:retval=0:when=$when"
    expect_write_error "No space left on device" "$(bytes_of_writes $((made - 1)))" "its first $((made - 1)) writes"
    expect_writes "$made" 1 "the one that took nothing, and none after it"
    ;;
stdout-write-answers-more)
    # The second write, the empty line after the first report, answers that
    # it took one byte more than it was given: no count of what the file
    # holds, so an error, and not a step past the bytes.
    run_traced "$out" -e "inject=write:retval=$((writes[1] + 1)):when=2"
    expect_write_error "Input/output error" "${writes[0]}" "its first write"
    expect_writes 2 1 "the one that answered more, and none after it"
    ;;
stdout-write-interrupted)
    # A write interrupted by a signal before it took a byte is made again.
    run_traced "$out" -e inject=write:error=EINTR:when=1
    expect_status 0
    expect_output
    expect_quiet_stderr
    expect_writes $((${#writes[@]} + 1)) 1 "the report's ${#writes[@]} of $fixture, and the first again"
    ;;
stdout-full-stderr-write-returns-0)
    # The line on standard error goes through the same loop: it fails, it
    # does not hang, and the status still says what happened.
    [[ -c /dev/full ]] || skip "needs /dev/full"
    out=/dev/full
    run_traced "$err" -e inject=write:retval=0
    expect_status 1
    expect_quiet_stderr
    expect_writes 1 2
    ;;
stdout-reader-gone)
    need_env_signals
    open_pipe_without_reader
    timeout -k 5 "$limit" env --default-signal=PIPE "${program[@]}" >&4 4>&- 2>"$err"
    status=$?
    expect_signal PIPE
    ;;
stdout-reader-gone-sigpipe-ignored)
    need_env_signals
    open_pipe_without_reader
    timeout -k 5 "$limit" env --ignore-signal=PIPE "${program[@]}" >&4 4>&- 2>"$err"
    status=$?
    expect_write_error "Broken pipe"
    ;;
stdout-reader-gone-after-first-report)
    # The reader takes the first write, the first report, and goes. The
    # helper fails (125) where the program's writes do not stop at its end.
    timeout -k 5 "$limit" "${program[@]}" >"$out" 2>"$err"
    status=$?
    ((status != 125)) || fail "the reader could not take the first write of $fixture, ${writes[0]} bytes: $(cat "$err")"
    expect_write_error "Broken pipe" "${writes[0]}" "its first write"
    ;;
stdout-nonblocking-full)
    # A pipe that is full, with O_NONBLOCK set on its open file description
    # (dd sets it on its standard output, which shares that description).
    need mkfifo dd
    mkfifo "$work/fifo"
    exec 3<>"$work/fifo"
    dd oflag=nonblock count=0 status=none >&3 || fail "dd cannot set O_NONBLOCK"
    dd if=/dev/zero bs=4096 count=1024 oflag=nonblock status=none >&3 2>/dev/null
    timeout -k 5 "$limit" "${program[@]}" >&3 3>&- 2>"$err"
    status=$?
    expect_write_error "Resource temporarily unavailable"
    ;;
stdout-file-size-limit | stdout-file-size-limit-sigxfsz-ignored)
    # A limit in the middle of the third write: the first report, the empty
    # line after it, and half the second report get through. The write that
    # would pass the limit raises SIGXFSZ, whose default action ends the
    # program, as it ends any other; ignored, the write fails with EFBIG
    # instead.
    need prlimit
    need_env_signals
    bytes=$(($(bytes_of_writes 2) + writes[2] / 2))
    signal=--default-signal=XFSZ
    [[ $case_name == *-ignored ]] && signal=--ignore-signal=XFSZ
    timeout -k 5 "$limit" env "$signal" prlimit "--fsize=$bytes" --core=0 -- "${program[@]}" >"$out" 2>"$err"
    status=$?
    if [[ $case_name == *-ignored ]]; then
        expect_write_error "File too large" "$bytes" "the limit"
    else
        expect_signal XFSZ
        expect_prefix "$bytes" "the limit"
    fi
    ;;
memory-limits)
    # Too little memory for the program to start, or to throw: each outcome
    # is status 0 with the whole report and a quiet standard error; status 1
    # with the one line of a write error; status 127, before any output, from
    # glibc's start-up ("Fatal glibc error: Cannot allocate TLS block") or the
    # dynamic loader; death by SIGABRT, with a part of the report at most; or
    # death by SIGSEGV, silent and before any output. Never status 0 with
    # less than the whole report. For each limit, the least one at which the
    # program runs through, found by bisection to a page, and every page of
    # the 64 below it, where a failure comes closest to the end of the run.
    need prlimit
    prlimit --core=0 true 2>/dev/null || skip "prlimit cannot set limits here"
    page=4096
    for resource in as data; do
        outcomes=()
        low=$page high=$((1 << 28))
        limited_run "$resource" "$high"
        ((status == 0)) || fail "--$resource=$high: exit status $status; the sweep needs a limit the program runs under"
        while ((high - low > page)); do
            middle=$(((low + high) / 2 / page * page))
            limited_run "$resource" "$middle"
            if ((status == 0)); then high=$middle; else low=$middle; fi
        done
        for ((bytes = high - 64 * page; bytes < high; bytes += page)); do
            ((bytes > 0)) && limited_run "$resource" "$bytes"
        done
        tally=
        for status in "${!outcomes[@]}"; do tally+=" status $status: ${outcomes[$status]},"; done
        echo "$case_name: --$resource: the program runs through from $high bytes;${tally%,}"
    done
    ;;
empty-environment)
    timeout -k 5 "$limit" env -i "${program[@]}" >"$out" 2>"$err"
    status=$?
    expect_status 0
    expect_output
    expect_quiet_stderr
    ;;
stdin-closed)
    timeout -k 5 "$limit" "${program[@]}" <&- >"$out" 2>"$err"
    status=$?
    expect_status 0
    expect_output
    expect_quiet_stderr
    ;;
unknown-locale)
    # A locale that no system has: a program that adopts the environment's
    # locale (std::locale("") throws for a name it cannot load) would die here.
    locale=xx_XX.guarded-demo-no-such-locale
    LC_ALL=$locale LANG=$locale timeout -k 5 "$limit" "${program[@]}" >"$out" 2>"$err"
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
