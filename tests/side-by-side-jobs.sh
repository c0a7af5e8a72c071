#!/usr/bin/env bash
# tests/side-by-side-jobs.sh SOURCE
#
# tools/lib.sh's side-by-side jobs (start_job, wait_job), on 1, 2 and 4 of
# the machine's cores and on all of them, with the slots it gives them and
# with one a core (job_slots set, as a script whose jobs run one process at
# a time sets it): every job is waited for once, by its PID, its status is
# kept, the first job that fails is the one reported, and it stops the
# others. Jobs end before and while the next one
# waits for a slot. Rather than hope to hit a race, it checks the design:
# a stand-in for bash's wait records every PID it is asked for, and fails
# where one is asked for twice.
set -euo pipefail
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

if [[ ${1:-} != --cores ]]; then
    source=$1
    need taskset nproc
    cores=$(nproc)
    for count in 1 2 4 "$cores"; do
        if ((count > cores)); then
            echo "$count cores: this machine has $cores"
            continue
        fi
        taskset -c "0-$((count - 1))" bash "$0" --cores "$count" "$source"
        ((count == 1)) || taskset -c "0-$((count - 1))" bash "$0" --cores "$count" "$source" "$count"
    done
    exit 0
fi
count=$2
source=$3
# shellcheck source=tools/lib.sh
source "$source/tools/lib.sh"
[[ -z ${4:-} ]] || job_slots=$4
where="$count cores, job_slots=$job_slots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# wait: bash's, recording each PID it is asked for, and refusing one that
# it was asked for before.
waited=()
wait() {
    local waited_for
    for waited_for in "$@"; do
        [[ " ${waited[*]} " != *" $waited_for "* ]] || {
            echo "FAIL ($where): waited for $waited_for a second time" >&2
            exit 1
        }
        waited+=("$waited_for")
    done
    builtin wait "$@"
}
check() {
    [[ $2 == "$3" ]] || {
        echo "FAIL ($where): $1: $2, not $3" >&2
        exit 1
    }
}

# All pass: the first ends before the second starts, the second while the
# third waits for a slot where there is one slot.
for command in 'exit 0' 'sleep 0.3' 'sleep 0.1'; do start_job "$work/pass.log" bash -c "$command"; done
for number in 1 2 3; do
    status=0
    wait_job "$number" || status=$?
    check "passing job $number" "$status" 0
done

# Job 5 fails after 0.1 s. Job 4 ran before it where there is one slot,
# and runs beside it, and is stopped, where there are more; jobs 6 and 7,
# which would sleep for a minute, run beside it and are stopped, or wait
# for a slot and never start.
started=$SECONDS
start_job "$work/4.log" sleep 0.3
start_job "$work/5.log" bash -c 'sleep 0.1; echo "job 5 failed"; exit 7'
# shellcheck disable=SC2016 # the job's own shell expands it
start_job "$work/6.log" bash -c 'echo $$ >"$1/6.pid"; exec sleep 60' - "$work"
start_job "$work/7.log" sleep 60
statuses=''
for number in 4 5 6 7; do
    status=0
    wait_job "$number" 2>"$work/stderr" || status=$?
    statuses+="$status "
    ((status == 0)) || check "what job $number's wait printed" "$(cat "$work/stderr")" "job 5 failed"
done
expected="0 7 7 7 "
((job_slots == 1)) || expected="7 7 7 7 "
check "the statuses of jobs 4 to 7" "$statuses" "$expected"
((SECONDS - started < 30)) || check "the time the failing jobs took" "$((SECONDS - started)) s" "less than 30 s"
# Job 6's sleep, a process below the job's own, is gone too, once the
# system has reaped it.
if [[ -f $work/6.pid ]]; then
    for _ in {1..50}; do
        kill -0 "$(cat "$work/6.pid")" 2>/dev/null || break
        sleep 0.1
    done
    ! kill -0 "$(cat "$work/6.pid")" 2>/dev/null || check "job 6's sleep, 5 s later" "still running" "stopped"
fi

# Each status was kept: asked again, the same answers, with no new wait.
for number in 1 3; do
    status=0
    wait_job "$number" || status=$?
    check "passing job $number, asked again" "$status" 0
done
status=0
wait_job 5 2>/dev/null || status=$?
check "job 5, asked again" "$status" 7

# Every job that started was waited for, once (the stand-in refused a
# second time): the three that passed, and of the failing four those that
# started, 4 and 5 at least.
((${#waited[@]} >= 5)) || check "the jobs waited for" "${#waited[@]}" "5 or more"
echo "$where: ${#waited[@]} jobs, each waited for once; statuses kept; the first failure reported; the rest stopped"
