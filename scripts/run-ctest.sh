#!/bin/sh
# Runs CTest in one build folder: run-ctest.sh <folder> [ctest options...]
# Tests that need a display get a virtual one (the others ignore it), with a
# private home so that the toolkit reads and writes no settings of the user's,
# and without the accessibility bus, which a virtual display does not have.
set -eu
cd "$(dirname "$0")/.."
folder="$1"
shift
display_home="$(mktemp -d)"
trap 'rm -rf "$display_home"' EXIT
cd "$folder"
NO_AT_BRIDGE=1 HOME="$display_home" XDG_CONFIG_HOME="$display_home/.config" \
    xvfb-run -a -s "-screen 0 1600x1000x24" ctest "$@"
