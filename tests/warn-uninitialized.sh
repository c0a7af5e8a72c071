#!/usr/bin/env bash
# warn-uninitialized.sh SOURCE WORK CMAKE [CONFIGURE-ARGUMENT...]
#
# Every configure preset of SOURCE reads only variables it has set: each is
# configured in WORK/PRESET with the CMake program CMAKE and
# --warn-uninitialized (and the CONFIGURE-ARGUMENTs, the generator), and
# any warning CMake prints fails the test. The presets of the targets of
# cmake/targets.txt differ from one another only in their row's values, so
# of those only the first of each toolchain file is configured; every
# other preset is, each that this suite builds. The configures run side by
# side, as many as the cores (side_by_side, tools/lib.sh). A preset whose
# tests need a tool that this suite has no package of (wine, where it has
# none) is configured again without its tests, as that line says to, and
# as CI builds it there. A preset whose tool this machine lacks (its
# configure stops with the line that names it) is left out, and the test
# then reports itself skipped, naming it, once the others are checked.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

source=$1 work=$2 cmake=$3
shift 3
# The scripts' fail, ask, presets and side_by_side.
# shellcheck source=tools/lib.sh
source "$source/tools/lib.sh"
script=warn-uninitialized
rm -rf "$work"
mkdir -p "$work"
cd "$source" || exit 1

# PRESET|TOOLCHAIN|SYSTEM|COMPILER|RUNNER|LEFT OUT: the first of each
# toolchain file that this suite builds.
declare -A of_a_row=() first_of=()
chosen=()
rows=$(ask Targets rows)
while IFS='|' read -r preset toolchain _ _ _ why; do
    of_a_row[$preset]=1
    [[ -z $why && -z ${first_of[$toolchain]:-} ]] || continue
    first_of[$toolchain]=$preset
    chosen+=("$preset")
done <<<"$rows"
presets=$(presets configure "$cmake")
while read -r preset; do
    [[ -n ${of_a_row[$preset]:-} ]] || chosen+=("$preset")
done <<<"$presets"

# As many side by side as the cores: each runs one probe after another.
jobs=()
for preset in "${chosen[@]}"; do
    jobs+=("$work/$preset.log" "$(printf '%q ' "$cmake" --preset "$preset" -B "$work/$preset" --warn-uninitialized "$@")")
done
side_by_side "$cores" "${jobs[@]}"
# Without its tests, where the suite has no package of what they need; the
# preset's GoogleTest source then goes unused.
for preset in "${chosen[@]}"; do
    log=$work/$preset.log
    if [[ -e $log.failed ]] && grep -q "has no package of it.*-DGUARDED_DEMO_TESTS=OFF" "$log"; then
        rm -rf "$log.failed" "${work:?}/$preset"
        "$cmake" --preset "$preset" -B "$work/$preset" --warn-uninitialized -DGUARDED_DEMO_TESTS=OFF \
            --no-warn-unused-cli "$@" >"$log" 2>&1 || : >"$log.failed"
    fi
done

lacking=() warned=()
for preset in "${chosen[@]}"; do
    log=$work/$preset.log
    if [[ -e $log.failed ]]; then
        if line=$(grep -m 1 -o 'guarded-demo: .* needs .*, which this machine lacks' "$log"); then
            lacking+=("$preset (${line#guarded-demo: })")
            continue
        fi
        cat "$log" >&2
        fail "$preset: configure failed"
    fi
    if grep -q '^CMake [A-Za-z ]*Warning' "$log"; then
        grep -A 4 '^CMake [A-Za-z ]*Warning' "$log" >&2
        warned+=("$preset")
    else
        echo "$preset: configured with --warn-uninitialized, no warning"
    fi
done
((${#warned[@]} == 0)) || fail "CMake warned (above) in the presets ${warned[*]}"
((${#lacking[@]} == 0)) || skip "not configured: ${lacking[*]}"
