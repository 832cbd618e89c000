#!/usr/bin/env bash
# Runs one Qt Test program. Qt Test reports a skipped function as passed, so
# a run that passed but skipped something exits 77, which CTest shows as a
# skip: a machine that lacks what a test needs says so.
# Usage: RunQtTest.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=$?
if [ "$status" -eq 0 ]; then
    skips=$(grep -E '^SKIP +:' "$output")
    if [ -n "$skips" ]; then
        printf 'Skipped here:\n%s\n' "$skips"
        exit 77
    fi
fi
exit "$status"
