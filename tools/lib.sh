# shellcheck shell=bash
# Sourced by the scripts in tools/ and .ci/: what they share.

# The script's name, as it was run, for its messages.
script=$0

# fail MESSAGE...: says what went wrong, under the script's name, and stops.
fail() {
    echo "$script: $*" >&2
    exit 1
}

# The folder of these tools.
tools_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# ask READER QUESTION [ARGUMENT...]: the answer of cmake/READER.cmake, the
# reader of a table (Suites, Targets, RequirePrograms), on standard output;
# each says at its top what it answers. Where the question fails, it stops
# with the one line that CMake's error holds, and where cmake itself is
# missing, with the line that names it: without it, nothing can be asked.
ask() {
    local errors status=0 line
    command -v cmake >/dev/null ||
        fail "needs cmake (Debian package cmake), which this machine lacks, and which reads the project's tables." \
            "Install: apt-get install --no-install-recommends cmake."
    # Standard output as it is; standard error kept, for its one line.
    { errors=$(cmake -P "$tools_dir/../cmake/$1.cmake" "${@:2}" 2>&1 >&3 3>&-) || status=$?; } 3>&1
    if ((status)); then
        line=$(grep -m 1 '^ *guarded-demo: ' <<<"$errors") || line=$errors
        line=${line#"${line%%[! ]*}"}
        fail "${line#guarded-demo: }"
    fi
    [[ -z $errors ]] || printf '%s\n' "$errors" >&2
}

# need [--otherwise TEXT] TOOL[:PACKAGE]...: stops unless every TOOL is on
# PATH, as an executable file, with the one message of a missing tool
# (cmake/RequirePrograms.cmake's): it names each missing one's Debian
# package on this suite (PACKAGE, or the list's) and the command that
# installs them; where the suite has no package of one, it says so, and
# TEXT, the way round.
need() {
    local otherwise=() message
    if [[ ${1:-} == --otherwise ]]; then
        otherwise=(OTHERWISE "$2")
        shift 2
    fi
    message=$(ask RequirePrograms missing "${otherwise[@]}" "$@")
    [[ -z $message ]] || fail "$message"
}

# presets KIND [CMAKE]: the names of the visible presets of KIND
# (configure, workflow), as CMAKE (default: cmake) lists them. Called in a
# command substitution, whose failure stops the script under set -e, as a
# process substitution's would not.
presets() {
    local list
    list=$("${2:-cmake}" --list-presets="$1") || fail "cmake --list-presets=$1 failed"
    list=$(sed -n 's/^  "\([^"]*\)".*/\1/p' <<<"$list")
    [[ -n $list ]] || fail "cmake --list-presets=$1 listed nothing"
    echo "$list"
}

# Debian's GoogleTest source (the package googletest), from which a build
# with a toolchain file of its own builds GoogleTest: the installed package
# is the build machine's g++'s. The presets of those toolchains name the
# same folder (other-target, cmake/presets/base.json).
# shellcheck disable=SC2034 # read by the scripts that source this file
googletest_source=/usr/src/googletest

# need_git_clone: stops unless this is a git clone and git is installed.
need_git_clone() {
    need git
    git rev-parse --verify --quiet HEAD >/dev/null 2>&1 || fail "run it in a git clone: it works from the commit"
}

# machine_mirror SUITE: the first URI that this machine's apt sources give
# for SUITE, in the deb822 format (*.sources) or the one-line one (*.list,
# sources.list, options in brackets allowed), or nothing.
machine_mirror() {
    local file files=()
    for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file ]] && files+=("$file")
    done
    ((${#files[@]})) || return 0
    # One awk over every file, which stops at the first match: no reader
    # that leaves early, so no SIGPIPE under pipefail.
    awk -v want="$1" '
        function stanza_end() { if (suite && uri) { print uri; found = 1; exit } uri = ""; suite = 0 }
        FNR == 1 { stanza_end() }
        FILENAME ~ /\.sources$/ {
            if ($0 ~ /^[[:space:]]*$/) stanza_end()
            else if ($1 == "URIs:") uri = $2
            else if ($1 == "Suites:") for (i = 2; i <= NF; i++) if ($i == want) suite = 1
            next
        }
        $1 == "deb" {
            line = $0
            sub(/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?/, "", line)
            split(line, field, /[[:space:]]+/)
            if (field[2] == want) { print field[1]; found = 1; exit }
        }
        END { if (!found) stanza_end() }' "${files[@]}"
}

# shell_blocks FILE: every ```sh block of the Markdown FILE, in order, as one
# script, for the checks that run the docs' commands as written.
shell_blocks() {
    awk '/^```/ { if (inside) { inside = 0; next } if ($0 == "```sh") { inside = 1; next } } inside' "$1"
}

# scratch: makes a folder of the script's own for its temporary files, by
# mktemp in the run's folder (isolate_script) or else in build/ of the
# source tree (where the scripts run), and prints its path. Not in TMPDIR,
# a folder that other users share: a stop that no trap sees, such as
# SIGKILL, leaves what was half written there in the build folder, which
# .ci/run empties.
scratch() {
    if [[ -n $run_folder ]]; then
        mktemp -d "$run_folder/tmp.XXXXXX"
        return
    fi
    mkdir -p "$PWD/build"
    mktemp -d "$PWD/build/tmp.XXXXXX"
}

# The signals that end a process unless it catches them, and those that
# pause it: what a cleanup ignores, so that it finishes whatever arrives.
catchable_stops=(HUP INT QUIT PIPE ALRM TERM USR1 USR2 VTALRM PROF XCPU XFSZ IO PWR STKFLT TSTP TTIN TTOU)

# exit_on_stops: a catchable signal that would end the script, or stop it
# (HUP, INT, QUIT, TERM and the rest of catchable_stops), ends it with the
# status of a death by that signal, through its EXIT trap; from the first
# on, every one of them is ignored, so that the cleanup finishes.
exit_on_stops() {
    local signal
    for signal in "${catchable_stops[@]}"; do
        [[ $signal != TSTP && $signal != TTIN && $signal != TTOU ]] || continue
        # shellcheck disable=SC2064 # the signal's status, now
        trap "trap '' ${catchable_stops[*]}; exit $((128 + $(kill -l "$signal")))" "$signal"
    done
}

# start_isolated COMMAND...: starts COMMAND in the background as PID 1 of a
# PID namespace of its own, in a mount namespace of its own with private
# propagation and a /proc of that PID namespace (root only), and sets
# isolated_pid to the PID to stop it by and wait for, once. Its mounts are
# never seen outside, and when it ends, however it ends, the kernel ends
# every process it started, and with the last of them the mount namespace
# and its mounts. Between this shell and COMMAND stands one shell, in the
# new mount namespace but this PID namespace (isolated_pid, unshare's
# PID): a stop it is sent (TERM, INT, HUP, QUIT) ends COMMAND by SIGKILL,
# and it exits as stopped by it; its death, or the caller's, SIGKILL
# included, kills what follows it (setpriv --pdeathsig, the kernel's
# parent-death signal). unshare's own --fork is not used: unshare then
# blocks TERM and INT while it waits, and a stop sent to it goes unheeded.
start_isolated() {
    setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid -- \
        bash -c "$isolated_shell" isolated "$@" &
    isolated_pid=$!
}
# The shell between: the first process it forks is the namespace's PID 1,
# so nothing forks before it.
# shellcheck disable=SC2016 # expanded by that shell
isolated_shell='
run=
stop() {
    [[ -z $run ]] || kill -KILL "$run" 2>/dev/null
    wait 2>/dev/null
    exit "$1"
}
trap "stop 143" TERM
trap "stop 130" INT
trap "stop 129" HUP
trap "stop 131" QUIT
setpriv --pdeathsig KILL -- bash -c "mount -t proc proc /proc && exec \"\$@\"" isolated "$@" &
run=$!
wait "$run"
'

# isolate_script SCRIPT [ARGUMENT...]: run as root, and not yet in the
# namespaces it makes, runs bash SCRIPT ARGUMENT... there (start_isolated),
# with a folder of its own, made here, as its run_folder (where scratch
# makes its folders) and its TMPDIR, so that every temporary file of the
# run, the compilers' and the tests' too, is in it, and not in a TMPDIR
# that other users share. Once the run has ended, or on a stop (TERM, INT,
# HUP, QUIT), which ends it, it deletes that folder, ignoring every signal
# that would cut the deletion short, and exits with the run's status. So
# no stop of the script, SIGKILL included, leaves a process it started or
# a mount; after a SIGKILL the folder is left, with nothing mounted in it.
# Elsewhere (in the run, or for another user, whose run has no such
# namespaces and whose SIGKILL leaves its processes to end by themselves)
# it returns, and the script goes on as it is.
isolate_script() {
    [[ -z $run_folder ]] && ((EUID == 0)) || return 0
    local status=0
    run_folder=$(scratch)
    mkdir "$run_folder/tmp"
    start_isolated env "GUARDED_DEMO_RUN_FOLDER=$run_folder" "TMPDIR=$run_folder/tmp" bash "$@"
    exit_on_stops
    trap 'isolated_end' EXIT
    wait "$isolated_pid" || status=$?
    isolated_pid=''
    exit "$status"
}
# isolated_end: isolate_script's end: stops the run if it still runs, and
# deletes its folder where nothing is mounted there.
isolated_end() {
    local status=$? mounted
    trap '' "${catchable_stops[@]}"
    if [[ -n $isolated_pid ]]; then
        kill -TERM "$isolated_pid" 2>/dev/null || true
        wait "$isolated_pid" || true
    fi
    mounted=$(mounted_below "$run_folder")
    if [[ -n $mounted ]]; then
        echo "$script: mounted below $run_folder, which is left in place: $(paste -sd ' ' <<<"$mounted")" >&2
        exit 1
    fi
    rm -rf --one-file-system "$run_folder"
    exit "$status"
}
# The folder of the run, where isolate_script made one.
run_folder=${GUARDED_DEMO_RUN_FOLDER:-}
unset GUARDED_DEMO_RUN_FOLDER

# mounted_below FOLDER: prints each mount point of this mount namespace at
# or below FOLDER, both as the kernel names them (symbolic links resolved):
# compared as paths, not as patterns. /proc/self/mountinfo writes a space,
# a tab, a newline and a backslash in a path as octal escapes (\040), which
# printf's %b reads as \0NNN.
mounted_below() {
    local resolved _id _parent _device _root target _rest
    resolved=$(realpath -m -- "$1")
    while read -r _id _parent _device _root target _rest; do
        printf -v target '%b' "${target//\\/\\0}"
        [[ $target != "$resolved" && $target != "$resolved"/* ]] || printf '%s\n' "$target"
    done </proc/self/mountinfo
}

# check_report WHAT LINE_ENDS COMMAND...: runs COMMAND (a program, after its
# emulator's words if it has one) with tests/RunProgram.cmake, the one check
# that it writes the exact report, in the line ends LINE_ENDS (UNIX or
# CRLF), nothing on standard error, and exits with 0.
check_report() {
    local what=$1 line_ends=$2 run work word
    shift 2
    # CMake takes the words for a list, whose separator is ";".
    for word in "$@"; do
        [[ $word != *\;* ]] || fail "$what: $word holds a \";\", which CMake would take for a list's separator"
    done
    run=$(IFS=';' && echo "$*")
    work=$(scratch)
    cmake "-DRUN=$run" -DEXPECTED=tests/expected-output.txt "-DLINE_ENDS=$line_ends" "-DOUTPUT=$work/output" \
        -P tests/RunProgram.cmake >"$work/log" 2>&1 || {
        cat "$work/log" >&2
        rm -rf "$work"
        fail "$what: does not write the exact report"
    }
    rm -rf "$work"
    echo "$what: writes the exact report"
}

# quiet LOG WHAT: fails where the build in LOG printed a warning, a
# compiler note or an error line, its own or a third party's such as
# GoogleTest's or an emulator's (a step can print "error:" and still pass).
quiet() {
    if grep -iE 'warning|note:|error:' "$1" >&2; then fail "$2: a warning, a note or an error (above)"; fi
}

# Side-by-side jobs. start_job LOG COMMAND... starts COMMAND in the
# background, its output in the file LOG, once fewer jobs run than
# job_slots: by default a quarter as many as the cores (at least one), as
# builds whose configure probes one step after another, and whose emulated
# tests wait on qemu, keep the cores busy a few at a time; a script whose
# jobs each run one process at a time sets it to the cores. It sets job
# to the job's number, for wait_job. Every job is waited for exactly once,
# by its PID, and its status kept: bash need not hold the status of a PID
# once it has been waited for, and its wait -n finds no job that ended
# before it was called. So each job says that it has ended on a pipe of
# its own (job_notes), and reap_job reads that before it waits. The first
# job that fails stops the others, everything each of them started
# included, and no job starts after it.
job_slots=$((($(nproc) + 3) / 4))
job=0
job_logs=() job_status=()
declare -A running_job=()
failed_job='' stopping_jobs='' job_notes=''
start_job() {
    local log=$1
    shift
    job_logs[++job]=$log
    # Both ends in one descriptor: a pipe that no job's end can close.
    [[ -n $job_notes ]] || exec {job_notes}<> <(:)
    while ((${#running_job[@]} >= job_slots)); do reap_job; done
    if [[ -n $failed_job ]]; then
        echo "not started: the job logged in ${job_logs[failed_job]} failed first" >"$log"
        job_status[job]=${job_status[failed_job]}
        return 0
    fi
    (
        # shellcheck disable=SC2064 # the number of this job, as it starts
        trap "echo $job >&$job_notes" EXIT
        "$@"
    ) >"$log" 2>&1 &
    running_job[$job]=$!
}
# reap_job: waits for one running job to end, and keeps its status; the
# first that fails of its own stops the others. A job that ended without
# its note (killed by SIGKILL) is found within a second, as a PID that is
# gone.
reap_job() {
    local number='' status=0
    if ! read -r -t 1 number <&"$job_notes"; then
        for number in "${!running_job[@]}"; do
            kill -0 "${running_job[$number]}" 2>/dev/null || break
            number=''
        done
    fi
    # None, or the note of a job that stop_jobs has waited for already.
    [[ -n $number && -n ${running_job[$number]:-} ]] || return 0
    wait "${running_job[$number]}" || status=$?
    unset "running_job[$number]"
    job_status[number]=$status
    if ((status != 0)) && [[ -z $failed_job && -z $stopping_jobs ]]; then
        failed_job=$number
        stop_jobs
    fi
}
# stop_jobs: stops every job still running (stop_tree) and waits for it.
stop_jobs() {
    local number status
    stopping_jobs=1
    for number in "${!running_job[@]}"; do stop_tree "${running_job[$number]}"; done
    for number in "${!running_job[@]}"; do
        status=0
        wait "${running_job[$number]}" || status=$?
        unset "running_job[$number]"
        job_status[number]=$status
    done
    stopping_jobs=''
}
# stop_tree PID: sends SIGTERM to PID and to every process below it. Each
# is frozen (SIGSTOP) before its children are read, so that none forks
# past the signal, and let go (SIGCONT) once all have it.
stop_tree() {
    local frozen=() level=("$1") next pid
    while ((${#level[@]})); do
        kill -STOP "${level[@]}" 2>/dev/null || true
        frozen+=("${level[@]}")
        next=()
        for pid in "${level[@]}"; do
            # shellcheck disable=SC2207 # PIDs, separated by spaces
            next+=($(cat /proc/"$pid"/task/*/children 2>/dev/null || true))
        done
        level=("${next[@]}")
    done
    kill -TERM "${frozen[@]}" 2>/dev/null || true
    kill -CONT "${frozen[@]}" 2>/dev/null || true
}
# wait_job NUMBER: waits for that job and returns its status. Where it
# failed, or was stopped or never started because another failed first,
# prints the log of the job that failed first to standard error and
# returns that job's status.
wait_job() {
    local number=$1 first
    while [[ -z ${job_status[number]+set} ]]; do reap_job; done
    ((job_status[number] != 0)) || return 0
    first=${failed_job:-$number}
    cat "${job_logs[first]}" >&2
    return "${job_status[first]}"
}

# release_build NAME DIR TOOLCHAIN GOOGLETEST TESTS [ARGUMENT...]
#
# Configures DIR as the release preset with the toolchain file TOOLCHAIN
# (none if empty), the tests on where TESTS is ON (GoogleTest from the
# source folder GOOGLETEST where that is not empty) and the further CMake
# ARGUMENTs; builds it; and with the tests, runs them all. Fails, with the
# step's log, on an error, on a warning or note of the build, or where the
# toolchain has no static link. Prints NAME, the static link chosen, the
# tests' tally and the time it took.
release_build() {
    local name=$1 dir=$2 toolchain=$3 googletest=$4 tests=$5 link started=$SECONDS
    shift 5
    local arguments=(--preset release -B "$dir" "-DGUARDED_DEMO_TESTS=$tests" "$@")
    [[ -z $toolchain ]] || arguments+=(--toolchain "$toolchain")
    [[ $tests == OFF || -z $googletest ]] || arguments+=("-DFETCHCONTENT_SOURCE_DIR_GOOGLETEST=$googletest")
    cmake "${arguments[@]}" >"$dir.configure.log" 2>&1 || {
        cat "$dir.configure.log" >&2
        fail "$name: configure failed"
    }
    link=$(sed -n 's/^GUARDED_DEMO_STATIC_LINK:INTERNAL=//p' "$dir/CMakeCache.txt")
    [[ -n $link ]] || fail "$name: the toolchain has no fully static link"
    cmake --build "$dir" -j "$(nproc)" >"$dir.build.log" 2>&1 || {
        cat "$dir.build.log" >&2
        fail "$name: build failed"
    }
    quiet "$dir.build.log" "$name: the build"
    echo "$name: $link"
    [[ $tests == ON ]] || {
        echo "$name: built in $((SECONDS - started)) s"
        return 0
    }
    # The program's tests: the checks of the build, docs and packaging run
    # once, in CI's dev build.
    ctest --test-dir "$dir" --label-exclude '^checks$' --no-tests=error --output-on-failure -j "$(nproc)" \
        >"$dir.test.log" 2>&1 || {
        cat "$dir.test.log" >&2
        fail "$name: a test failed"
    }
    grep -q 'guarded-demo\.static-link .* Passed' "$dir.test.log" || fail "$name: guarded-demo.static-link did not run"
    echo "$name: $(grep -o '[0-9]* tests failed out of [0-9]*' "$dir.test.log"), built and tested in $((SECONDS - started)) s"
}
