# shellcheck shell=bash
# Sourced by the scripts in tools/ and .ci/: what they share.

# The script's name, as it was run, for its messages.
script=$0

# fail MESSAGE...: says what went wrong, under the script's name, and stops.
fail() {
    echo "$script: $*" >&2
    exit 1
}

# package_of COMMAND [SUITE]: the Debian package that has COMMAND on SUITE
# (default: this system's), from the command lines of tools/packages.txt,
# or the command's own name where none names it. Fails, printing nothing,
# where SUITE has no package of it; for a suite the list does not know,
# prints each suite's ("qemu-user-static on bookworm, trixie or qemu-user
# on forky") and fails with 2.
package_of() {
    awk -v command="$1" -v suite="${2-$(this_suite)}" '
        $1 == "suites:" { for (i = 2; i <= NF; i++) known[$i] = 1 }
        # The first line that names the command wins; a * in a name stands
        # for any text, and in the packages for the text it stood for.
        $1 == "command" && packages == "" {
            split($0, half, ": ")
            n = split(half[1], names, " ")
            for (i = 2; i <= n && packages == ""; i++) {
                if (names[i] == command) packages = half[2]
                else if (index(names[i], "*")) {
                    split(names[i], side, "*")
                    if (length(command) > length(side[1]) + length(side[2]) &&
                        substr(command, 1, length(side[1])) == side[1] &&
                        substr(command, length(command) - length(side[2]) + 1) == side[2]) {
                        packages = half[2]
                        gsub(/\*/, substr(command, length(side[1]) + 1, length(command) - length(side[1]) - length(side[2])), packages)
                    }
                }
            }
        }
        END {
            if (packages == "") { print command; exit 0 }
            n = split(packages, package, " ")
            for (i = 1; i <= n; i++) {
                if (split(package[i], part, "@") == 1) { print package[i]; exit 0 }
                if (suite in known) { if (index("," part[2] ",", "," suite ",")) { print part[1]; exit 0 } }
                else { gsub(",", ", ", part[2]); all = all (all == "" ? "" : " or ") part[1] " on " part[2] }
            }
            if (!(suite in known)) { print all; exit 2 }
            exit 1
        }' tools/packages.txt
}

# need [--otherwise TEXT] TOOL[:PACKAGE]...: stops unless every TOOL is on
# PATH, in one line that names each missing one's Debian package on this
# suite (PACKAGE, or package_of's) and the command that installs them; where
# the suite has no package of one, it says so, and TEXT, the way round.
need() {
    local otherwise="" tool path package status missing=() packages=() unpackaged=0 suite
    if [[ ${1:-} == --otherwise ]]; then
        otherwise=$2
        shift 2
    fi
    suite=$(this_suite)
    for tool in "$@"; do
        # bash's search takes a file that is not executable where it finds
        # no other: the file must be executable too.
        path=$(command -v "${tool%%:*}") && [[ -x $path ]] && continue
        status=0
        if [[ $tool == *:* ]]; then package=${tool#*:}; else package=$(package_of "$tool" "$suite") || status=$?; fi
        case $status in
        0)
            missing+=("${tool%%:*} (Debian package $package)")
            [[ " ${packages[*]} " == *" $package "* ]] || packages+=("$package")
            ;;
        1)
            missing+=("${tool%%:*} (Debian $suite has no package of it)")
            unpackaged=1
            ;;
        *) missing+=("${tool%%:*} (Debian package $package)") ;;
        esac
    done
    ((${#missing[@]} == 0)) && return
    local message
    message="needs $(printf '%s, ' "${missing[@]}")"
    message="${message%, }, which this machine lacks."
    ((${#packages[@]} == 0)) || message+=" Install: apt-get install --no-install-recommends ${packages[*]}."
    ((unpackaged == 0)) || [[ -z $otherwise ]] || message+=" Without it: $otherwise."
    fail "$message BUILDING.md and HACKING.md list each task's packages."
}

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

# this_suite: the Debian suite this system is (VERSION_CODENAME in
# /etc/os-release), such as bookworm; nothing where it names none.
this_suite() {
    [[ -r /etc/os-release ]] || return 0
    (
        # shellcheck disable=SC1091
        source /etc/os-release
        echo "${VERSION_CODENAME:-}"
    )
}

# suite_packages SUITE [TASK...]: the Debian packages of every TASK of
# tools/packages.txt (default: every task) on SUITE, one a line, each once;
# with the task cross, the cross compiler of each target of
# cmake/targets.txt on SUITE too (target_compilers). Fails for a suite the
# list does not know, whose names it cannot tell.
suite_packages() {
    local suite=$1 list=tools/packages.txt known
    shift
    known=$(sed -n 's/^suites: //p' "$list")
    [[ -n $suite && " $known " == *" $suite "* ]] || fail "$list names the packages of $known, not of ${suite:-this system}"
    if (($# == 0)) || [[ " $* " == *" cross "* ]]; then
        local compilers
        compilers=$(target_compilers "$suite") || exit 1
        printf '%s\n' "$compilers"
    fi
    awk -v suite="$suite" -v tasks=" $* " '
        /^#/ || !/^[a-z0-9-]+:/ { next }
        { task = substr($1, 1, length($1) - 1) }
        task == "suites" || (tasks != "  " && index(tasks, " " task " ") == 0) { next }
        {
            for (i = 2; i <= NF; i++) {
                name = $i
                if (split($i, part, "@") == 2) {
                    name = part[1]
                    if (index("," part[2] ",", "," suite ",") == 0) continue
                }
                if (!(name in seen)) { seen[name] = 1; print name }
            }
        }' "$list"
}

# target_rows: the rows of cmake/targets.txt, the table of the release's
# targets, one a line: PRESET|NAME|ARCH|SUITES|QEMU|TOOLCHAIN, the keys the
# row does not set empty (SUITES, comma-separated, empty for every suite).
# The shell's reader of the table; CMake's is cmake/Targets.cmake.
target_rows() {
    awk '
        /^#/ || NF == 0 { next }
        {
            delete key
            for (i = 4; i <= NF; i++) {
                if (split($i, part, "=") != 2 || part[1] !~ /^(suites|qemu|toolchain)$/) {
                    print "cmake/targets.txt: the row of " $1 " has \"" $i "\", which is no key of the table" > "/dev/stderr"
                    exit 1
                }
                key[part[1]] = part[2]
            }
            print $1 "|" $2 "|" $3 "|" key["suites"] "|" key["qemu"] "|" key["toolchain"]
        }' cmake/targets.txt
}

# target_on_suite PRESET [SUITE]: whether SUITE (default: this system's)
# packages the compiler of the target PRESET, as its row says; true for a
# preset that is no target's.
target_on_suite() {
    local suite=${2-$(this_suite)} preset _ suites rows
    rows=$(target_rows) || fail "cmake/targets.txt cannot be read"
    while IFS='|' read -r preset _ _ suites _; do
        [[ $preset == "$1" ]] || continue
        suites_hold "$suites" "$suite"
        return
    done <<<"$rows"
    return 0
}

# suites_hold SUITES SUITE: whether a row's SUITES (comma-separated, empty
# for every suite) hold SUITE.
suites_hold() {
    [[ -z $1 || ,$1, == *",$2,"* ]]
}

# target_compilers SUITE: the Debian package of the cross compiler of every
# other Linux target of cmake/targets.txt that SUITE packages, one a line:
# g++-TRIPLET, its GNU triplet from dpkg-architecture.
target_compilers() {
    local suite=$1 preset arch suites toolchain triplet rows
    need dpkg-architecture
    rows=$(target_rows) || fail "cmake/targets.txt cannot be read"
    while IFS='|' read -r preset _ arch suites _ toolchain; do
        if [[ $preset == - || $arch == - || -n $toolchain ]] || ! suites_hold "$suites" "$suite"; then continue; fi
        triplet=$(dpkg-architecture -A "$arch" -q DEB_TARGET_GNU_TYPE) || fail "dpkg-architecture knows no $arch"
        echo "g++-$triplet"
    done <<<"$rows"
}

# list_presets KIND [CMAKE]: tools/ListPresets.cmake's list of KIND, run by
# CMAKE (default: cmake). Called in a command substitution, whose failure
# stops the script under set -e, as a process substitution's would not.
list_presets() {
    local list
    list=$("${2:-cmake}" -P tools/ListPresets.cmake "$1") || fail "tools/ListPresets.cmake $1 failed"
    [[ -n $list ]] || fail "tools/ListPresets.cmake $1 listed nothing"
    echo "$list"
}

# shell_blocks FILE: every ```sh block of the Markdown FILE, in order, as one
# script, for the checks that run the docs' commands as written.
shell_blocks() {
    awk '/^```/ { if (inside) { inside = 0; next } if ($0 == "```sh") { inside = 1; next } } inside' "$1"
}

# scratch: makes a folder of the script's own for its temporary files, by
# mktemp in build/ of the source tree (where the scripts run), and prints
# its path. Not in TMPDIR, a folder that other users share: a stop that no
# trap sees, such as SIGKILL, leaves what was half written there in the
# build folder, which .ci/run empties.
scratch() {
    mkdir -p "$PWD/build"
    mktemp -d "$PWD/build/tmp.XXXXXX"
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

# release_build NAME DIR TOOLCHAIN GOOGLETEST TESTS [ARGUMENT...]
#
# Configures DIR as the release preset with the toolchain file TOOLCHAIN
# (none if empty), the tests on where TESTS is ON (GoogleTest from the
# source folder GOOGLETEST where that is not empty) and the further CMake
# ARGUMENTs; builds it; and with the tests, runs them all. Fails, with the
# step's log, on an error, on a warning or note of the build, or where the
# toolchain has no static link. Prints NAME, the static link chosen and the tests' tally.
release_build() {
    local name=$1 dir=$2 toolchain=$3 googletest=$4 tests=$5 link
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
    [[ $tests == ON ]] || return 0
    ctest --test-dir "$dir" --no-tests=error --output-on-failure -j "$(nproc)" >"$dir.test.log" 2>&1 || {
        cat "$dir.test.log" >&2
        fail "$name: a test failed"
    }
    grep -q 'guarded-demo\.static-link .* Passed' "$dir.test.log" || fail "$name: guarded-demo.static-link did not run"
    echo "$name: $(grep -o '[0-9]* tests failed out of [0-9]*' "$dir.test.log")"
}
