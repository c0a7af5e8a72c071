#!/usr/bin/env bash
# memcheck.sh SUPPRESSIONS PROGRAM...
#
# Runs PROGRAM under valgrind's memcheck and fails on any error or leak
# that SUPPRESSIONS does not name. Exits with 77 (skipped) where valgrind is
# not installed.
set -u
# shellcheck source=tests/skip.sh
source "$(dirname "$0")/skip.sh"

suppressions=$1
shift
need valgrind
exec valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=all "--suppressions=$suppressions" --quiet \
    "$@" >/dev/null
