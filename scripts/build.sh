#!/bin/sh
# Configures and builds one build folder: build.sh <folder> [cmake options...]
# BUILD_TARGETS (space-separated) limits the build to those targets.
set -eu
cd "$(dirname "$0")/.."
folder="$1"
shift
mkdir -p "$folder"
# A compile or link allocates hundreds of megabytes, and each of its 4 KiB
# pages costs a fault and a TLB entry (faults are dear on virtual machines).
# Asked through this tunable, glibc's malloc backs its heap with transparent
# huge pages: clang's address sanitizer build takes about a sixth less CPU,
# its thread sanitizer build and GCC's optimised build a few per cent (GCC
# maps most of its memory itself). Where the kernel has them off, glibc does
# not ask.
GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
export GLIBC_TUNABLES
cmake -S . -B "$folder" -G Ninja "$@" > "$folder/configure.log" 2>&1 || {
    cat "$folder/configure.log"
    exit 1
}
# shellcheck disable=SC2086
cmake --build "$folder" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
