#!/usr/bin/env bash
# memcheck.sh SUPPRESSIONS PROGRAM...
#
# Runs PROGRAM under valgrind's memcheck and fails on any error or leak
# that SUPPRESSIONS does not name. Exits with 77 (skipped) where valgrind is
# not installed.
set -u

suppressions=$1
shift
if ! command -v valgrind >/dev/null; then
    echo "skipped: valgrind is not installed (Debian: apt-get install valgrind)"
    exit 77
fi
exec valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=all "--suppressions=$suppressions" --quiet \
    "$@" >/dev/null
