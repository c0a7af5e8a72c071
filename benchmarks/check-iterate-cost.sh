#!/usr/bin/env bash
# check-iterate-cost.sh BENCH
#
# Runs BM_iterate/8 and BM_iterate/2147483647, two calls that both write
# nothing, and fails unless the median CPU time of the second is at most
# three times that of the first. A missing or failing benchmark binary is a
# failure of its own, reported with what the binary printed.
set -euo pipefail

bench=$1
if [[ ! -x $bench ]]; then
    echo "benchmark binary missing or not executable: $bench" >&2
    exit 1
fi

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
report=$("$bench" '--benchmark_filter=^BM_iterate/(8|2147483647)$' --benchmark_min_time=0.05 \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>"$errors") ||
    status=$?
if ((status != 0)); then
    echo "benchmark binary failed with exit status $status: $bench" >&2
    cat "$errors" >&2
    exit 1
fi

# CSV columns: name,iterations,real_time,cpu_time,time_unit,...
awk -F, '
    $1 == "\"BM_iterate/8_median\"" { small = $4 }
    $1 == "\"BM_iterate/2147483647_median\"" { large = $4 }
    END {
        if (small == "" || large == "") { print "no BM_iterate medians in the report"; exit 1 }
        printf "BM_iterate/8: %s, BM_iterate/2147483647: %s (median CPU time), ratio %.2f\n", small, large, large / small
        exit !(large <= 3 * small)
    }' <<<"$report"
