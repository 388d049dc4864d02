#!/bin/sh
# Fails when a tracked C++ file differs from what clang-format makes of it
# (.clang-format at the root), naming each such file. Fix with:
#   git ls-files '*.h' '*.cpp' | xargs clang-format -i
# clang-format is started for many files at once: started once per file it
# took minutes on a busy two-core machine, where it now takes seconds.
set -eu
cd "$(dirname "$0")/.."
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
status=0
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror 2> "$report" || status=$?
if [ "$status" -ne 0 ]; then
    echo "Not formatted with clang-format:" >&2
    # Each difference is reported as "file:line:column: error: ..."; a
    # failure without such lines (clang-format missing, say) shows as it is.
    if grep -q ': error: code should be clang-formatted' "$report"; then
        grep ': error: code should be clang-formatted' "$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
    else
        cat "$report" >&2
    fi
    exit 1
fi
