#!/bin/sh
# Fuzzes the ".prs" reader with libFuzzer (clang): fuzz-prs.sh [seconds] [jobs]
# Findings land in build-fuzz/findings-prs.
set -eu
exec "$(dirname "$0")/build-fuzz.sh" run "${1:-180}" prs "${2:-1}"
