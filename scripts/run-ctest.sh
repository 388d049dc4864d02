#!/bin/sh
# Runs CTest in one build folder: run-ctest.sh <folder> [ctest options...]
# Tests that need a display get a virtual one of their own (the others ignore
# it), with a private home so that the toolkit reads and writes no settings of
# the user's, and without the accessibility bus, which a virtual display does
# not have.
set -eu
cd "$(dirname "$0")/.."
folder="$1"
shift
display_home="$(mktemp -d)"
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$display_home"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server picks a free display itself and names it once it accepts
# connections: two runs started at once never meet on one display, as they can
# when a free number is guessed from the lock files.
mkfifo "$display_home/ready"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp \
    3>"$display_home/ready" 2>"$display_home/xvfb.log" &
xvfb=$!
number=""
read -r number < "$display_home/ready" || true
if [ -z "$number" ]; then
    echo "The virtual display did not start:" >&2
    cat "$display_home/xvfb.log" >&2
    exit 1
fi

cd "$folder"
status=0
DISPLAY=":$number" NO_AT_BRIDGE=1 HOME="$display_home" XDG_CONFIG_HOME="$display_home/.config" \
    ctest "$@" || status=$?
exit "$status"
