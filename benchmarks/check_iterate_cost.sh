#!/usr/bin/env bash
# check_iterate_cost.sh BENCH
#
# Runs BM_iterate/1 and BM_iterate/2147483647 and fails unless the median CPU
# time of the second is at most three times that of the first.
set -euo pipefail

bench=$1
report=$("$bench" '--benchmark_filter=^BM_iterate/(1|2147483647)$' --benchmark_min_time=0.05 \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)

# CSV columns: name,iterations,real_time,cpu_time,time_unit,...
awk -F, '
    $1 == "\"BM_iterate/1_median\"" { small = $4 }
    $1 == "\"BM_iterate/2147483647_median\"" { large = $4 }
    END {
        if (small == "" || large == "") { print "no BM_iterate medians in the report"; exit 1 }
        printf "BM_iterate/1: %s, BM_iterate/2147483647: %s (median CPU time), ratio %.2f\n", small, large, large / small
        exit !(large <= 3 * small)
    }' <<<"$report"
