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
# mktemp in build/ of the source tree (where the scripts run), and prints
# its path: for what may be large (a copy of the source, its builds), which
# a sandbox's TMPDIR, held in memory, should not be. A stop that ends the
# script before it deletes the folder leaves it in build/, which .ci/run
# empties.
scratch() {
    mkdir -p "$PWD/build"
    mktemp -d "$PWD/build/tmp.XXXXXX"
}

# sandboxed SCRIPT [ARGUMENT...]: run as root of this machine, and not yet
# the run of its sandbox, becomes (exec) bash SCRIPT ARGUMENT... in a
# sandbox of bubblewrap's (bwrap), with this machine's files as they are,
# and so exits as it does; elsewhere returns, and the script goes on as it
# is. Every process of the run is in a PID namespace of the sandbox's own,
# whose first process is sandbox_init, and every mount it makes is in a
# mount namespace of its own, never in this machine's table; its /tmp
# (TMPDIR) is a tmpfs of its own. bwrap's process is the script's: a stop
# it is sent (TERM, INT, HUP, QUIT, KILL, to its PID or its process group)
# ends it, and as it ends (--die-with-parent) the kernel ends every
# process of the sandbox, which runs in a session of its own
# (--new-session), so that no stop of the caller's group reaches them with
# the chance to print a line. The INT and QUIT that a start in the
# background leaves ignored are taken back, as bwrap would keep them.
sandboxed() {
    [[ -z $sandboxed_here ]] && machine_root || return 0
    need bwrap
    exec env --default-signal=INT,QUIT bwrap "${sandbox_process[@]}" "${sandbox_machine[@]}" --bind "$PWD" "$PWD" \
        --chdir "$PWD" --setenv GUARDED_DEMO_SANDBOXED 1 -- bash -c "$sandbox_init" sandbox bash "$@"
}
# machine_root: whether this script runs as root of this machine, not of
# a user namespace (as reprotest's varied build and a fresh root made by a
# user run), where a sandbox's /proc could not be mounted.
machine_root() {
    local inside outside count
    ((EUID == 0)) || return 1
    read -r inside outside count </proc/self/uid_map
    [[ $inside/$outside/$count == 0/0/4294967295 ]]
}
# Whether this script is the run of the sandbox it made (sandboxed): read
# once, and not passed on, so that every script run as root by this one is
# a sandbox of its own too, as it would be when run by hand.
sandboxed_here=${GUARDED_DEMO_SANDBOXED:-}
unset GUARDED_DEMO_SANDBOXED
# bwrap's options for the processes of a sandbox (sandboxed, .ci/fresh-root):
# a PID namespace of their own, whose first process is the command's
# (--as-pid-1), and which ends with bwrap, in a session of their own.
sandbox_process=(--unshare-pid --die-with-parent --new-session --as-pid-1)
# And for a sandbox of this machine: its files, devices included, a /proc of
# the sandbox's PID namespace, and a /tmp of its own.
sandbox_machine=(--dev-bind / / --proc /proc --tmpfs /tmp --setenv TMPDIR /tmp)
# The sandbox's first process, PID 1 of its namespace, which takes only the
# signals it has a handler for: a stop sent to it ends it, and so the
# sandbox, with the status of a death by that signal. The run starts in the
# background, so that a signal reaches the trap at once, with the standard
# input and the INT and QUIT that a background start would not give it.
# shellcheck disable=SC2016 # expanded by that shell
sandbox_init='trap "exit 129" HUP; trap "exit 130" INT; trap "exit 131" QUIT; trap "exit 143" TERM
env --default-signal=INT,QUIT "$@" <&0 & wait "$!"'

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

# The cores a script's builds and tests may fill: the parallel level that
# its caller gives its builds (CI gives each of its steps its own), else
# every core of the machine.
cores=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# side_by_side SLOTS LOG COMMAND [LOG COMMAND]...: runs each COMMAND, a
# line of bash that may call this file's functions, with its output in its
# LOG, SLOTS at once (xargs -P), and returns once every one has ended,
# having made LOG.failed beside the LOG of each that failed: for the caller
# to print the logs in its own order, and to stop at the first that failed.
# The jobs' messages name the calling script.
side_by_side() {
    local slots=$1
    shift
    # shellcheck disable=SC2016 # expanded by each job's shell
    printf '%s\0' "$@" | xargs -0 -n 2 -P "$slots" \
        bash -c 'source "$1" && { eval "$3"; } >"$2" 2>&1 || { : >"$2.failed"; exit 1; }' "$script" "$tools_dir/lib.sh" ||
        true
}

# cache_value BUILD NAME: the entry NAME of BUILD's cache, whatever its type.
cache_value() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# release_builds ARRAY [BUILD...]: sets the array ARRAY to the BUILDs, else
# to every build in build/release-targets/, which tools/release makes;
# fails where one is no build, or where there is none.
release_builds() {
    local -n release_builds_set=$1
    shift
    local cache build
    release_builds_set=("$@")
    if ((${#release_builds_set[@]} == 0)); then
        for cache in build/release-targets/*/CMakeCache.txt; do
            [[ -f $cache ]] && release_builds_set+=("${cache%/CMakeCache.txt}")
        done
        ((${#release_builds_set[@]})) || fail "no build in build/release-targets/: run tools/release first"
    fi
    for build in "${release_builds_set[@]}"; do
        [[ -f $build/CMakeCache.txt ]] || fail "$build: no CMakeCache.txt: not a build"
    done
}

# release_build NAME DIR TOOLCHAIN GOOGLETEST TESTS [ARGUMENT...]
#
# Configures DIR as the release preset with the toolchain file TOOLCHAIN
# (none if empty), the tests on where TESTS is ON (GoogleTest from the
# source folder GOOGLETEST where that is not empty) and the further CMake
# ARGUMENTs; builds it, the program first with its commands shown
# (DIR.build.log); and with the tests, runs them all. Fails, with the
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
    link=$(cache_value "$dir" GUARDED_DEMO_STATIC_LINK)
    [[ -n $link ]] || fail "$name: the toolchain has no fully static link"
    # The program first, each command shown: DIR.build.log, which .ci/blhc
    # reads, holds the build of what ships and nothing else; then the rest
    # (the release files' notices, the tests), in DIR.build-rest.log.
    cmake --build "$dir" -j "$cores" --target guarded-demo --verbose >"$dir.build.log" 2>&1 || {
        cat "$dir.build.log" >&2
        fail "$name: the program's build failed"
    }
    quiet "$dir.build.log" "$name: the program's build"
    cmake --build "$dir" -j "$cores" >"$dir.build-rest.log" 2>&1 || {
        cat "$dir.build-rest.log" >&2
        fail "$name: build failed"
    }
    quiet "$dir.build-rest.log" "$name: the build"
    echo "$name: $link"
    [[ $tests == ON ]] || {
        echo "$name: built in $((SECONDS - started)) s"
        return 0
    }
    # The program's tests: the checks of the build, docs and packaging run
    # once, in CI's dev build.
    ctest --test-dir "$dir" --label-exclude '^checks$' --no-tests=error --output-on-failure -j "$cores" \
        >"$dir.test.log" 2>&1 || {
        cat "$dir.test.log" >&2
        fail "$name: a test failed"
    }
    grep -q 'guarded-demo\.static-link .* Passed' "$dir.test.log" || fail "$name: guarded-demo.static-link did not run"
    echo "$name: $(grep -o '[0-9]* tests failed out of [0-9]*' "$dir.test.log"), built and tested in $((SECONDS - started)) s"
}
