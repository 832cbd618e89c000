#!/usr/bin/env bash
# Sets up what is missing (what the program needs, and what the tests need
# besides), builds, and runs the whole test suite. Arguments go to ctest:
# ./test.sh -L unit runs the plain tests only (labels: unit, engine, chromium,
# soak, wayland; package is left out, see docs/developers.md).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh --tests
ctest --preset default "$@"
