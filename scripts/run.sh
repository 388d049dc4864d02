#!/bin/sh
# Installs what is needed, builds BRVL and starts it on the user's display.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
BUILD_TARGETS=brvl ./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

exec build/app/brvl "$@"
