#!/bin/sh
# Fuzzes the settings document loader (JSON) and the settings store's file with
# libFuzzer (clang): fuzz-settings.sh [seconds]
# Findings land in build-fuzz/findings-settings and build-fuzz/findings-store.
set -eu
cd "$(dirname "$0")/.."
./scripts/build-fuzz.sh run "${1:-180}" settings
./scripts/build-fuzz.sh run "${1:-180}" store
