#!/bin/sh
# Runs the normal build's tests again and again to find the ones that depend on
# the machine's speed: soak-tests.sh ROUNDS [CORES]
# Beside the tests, the program's own sources are compiled again and again on
# every core, as a real neighbour's build loads the machine: its processors,
# its memory and its disk. With CORES (a taskset list such as 0,1 or 0-7) the
# tests are also pinned to those cores and one busy loop per core runs on them.
# Prints every test that failed at least once, with the number of rounds it
# failed in. A tool for developers; the test command does not run it.
set -eu
cd "$(dirname "$0")/.."

rounds="${1:?usage: soak-tests.sh ROUNDS [CORES]}"
cores="${2:-}"

pin=""
if [ -n "$cores" ]; then
    pin="taskset -c $cores"
fi
jobs="$($pin nproc)"

# The tests as the test command builds and runs them.
./scripts/install-deps.sh
release_flags="-O2 -g1 -DNDEBUG"
BUILD_TARGETS=brvl_test_programs ./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$release_flags" \
    -DBRVL_TEST_SHARDS="$((jobs * 2))"
# The neighbour's build folder: the program alone, configured once.
neighbour=build-soak-neighbour
cmake -S . -B "$neighbour" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRVL_BUILD_TESTS=OFF -DBRVL_BUILD_BENCH=OFF > /dev/null

busy_pids=""
neighbour_group=""
stop_busy() {
    for pid in $busy_pids; do
        kill "$pid" 2>/dev/null || true
    done
    # The neighbour runs in a session of its own, so its compilers go with it.
    if [ -n "$neighbour_group" ]; then
        kill -- "-$neighbour_group" 2>/dev/null || true
    fi
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
setsid sh -c 'while :; do ninja -C "$1" -t clean > /dev/null; ninja -C "$1" -j "$(nproc)" brvl > /dev/null 2>&1; done' \
    sh "$neighbour" &
neighbour_group=$!
if [ -n "$cores" ]; then
    i=0
    while [ "$i" -lt "$jobs" ]; do
        $pin sh -c 'while :; do :; done' &
        busy_pids="$busy_pids $!"
        i=$((i + 1))
    done
fi

failures="$(mktemp)"
log_dir="$(mktemp -d)"
round=1
while [ "$round" -le "$rounds" ]; do
    rm -f build/Testing/Temporary/LastTestsFailed.log
    started="$(date +%s)"
    if $pin ./scripts/run-ctest.sh build --output-on-failure -j "$jobs" \
        > "$log_dir/round$round.log" 2>&1; then
        result="passed"
    else
        result="FAILED"
        if [ -f build/Testing/Temporary/LastTestsFailed.log ]; then
            # Lines read "number:name"; a test counts once per round.
            cut -d: -f2- build/Testing/Temporary/LastTestsFailed.log | sort -u >> "$failures"
        else
            echo "(the run itself, see $log_dir/round$round.log)" >> "$failures"
        fi
    fi
    echo "round $round of $rounds: $result in $(($(date +%s) - started)) s"
    round=$((round + 1))
done

echo
if [ -s "$failures" ]; then
    echo "Failed at least once (rounds failed, test); logs in $log_dir:"
    sort "$failures" | uniq -c | sort -rn
    rm -f "$failures"
    exit 1
fi
echo "No test failed in $rounds rounds beside a parallel build${cores:+, on cores $cores beside $jobs busy loops}."
rm -f "$failures"
rm -rf "$log_dir"
