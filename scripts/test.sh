#!/bin/sh
# Installs what is needed, checks that includes point down the layers, builds,
# and runs every test twice: once in the normal build and once under
# AddressSanitizer + UndefinedBehaviorSanitizer, where the fuzz harnesses also
# replay their seeds; the threaded tests run a third time under
# ThreadSanitizer. The normal build builds every target, the benchmarks and
# timing programs too, so that none stops building unseen; the sanitizer
# builds build only the programs their tests run.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
# Layers point down only: a wrong include fails here, before anything builds.
# (Each build checks first that no two sources of a unit share a file-level
# name: scripts/check-unit-names.py, from cmake/BrvlTargets.cmake.)
./scripts/check-layers.py
./scripts/check-format.sh

jobs="$(nproc)"
# Each test program runs as a few processes rather than one per test case:
# starting a process (and the display and font set-up of the window tests)
# costs more than most test cases. The display and end-to-end tests keep one
# process per case (their folders say so).
shards="$((jobs * 2))"
test_programs="brvl_test_programs"
run_tests() {
    ./scripts/run-ctest.sh "$1" --output-on-failure -j "$jobs"
}

# Line tables only: a failure's backtrace keeps its file and line, and the
# optimised build compiles about a third faster than with full debug records.
release_flags="-O2 -g1 -DNDEBUG"
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$release_flags" \
    -DBRVL_TEST_SHARDS="$shards"
run_tests build

# Unoptimised, with line tables: the sanitizers' reports keep their file and
# line. The engine and the add-ons, whose code runs sample by sample, compile
# at -O1 all the same (SIGNAL_LOOPS in cmake/BrvlTargets.cmake): the tests
# that run their code take most of this build's test time, which matters on
# two-core machines. Built by clang: it compiles the instrumented test sources
# in half the time GCC takes (the normal build, the program as shipped, stays
# GCC's).
BUILD_TARGETS="$test_programs" ./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DBRVL_SANITIZE=ON -DBRVL_BUILD_BENCH=OFF \
    -DBRVL_TEST_SHARDS="$shards"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0" \
    run_tests build-asan

# The tests whose subject is threads (posts from workers, modal loops fed by
# other threads, the sound output's completion thread, the preview player's
# closing threads, the preview worker and its shutdown, the FFT plan cache, two
# runs at once) once more under ThreadSanitizer. Only the programs these need
# are built, and the platform's, the engine's and the app's threaded tests have
# small programs of their own.
# Built by clang, as the other sanitizer build is, and optimised as sparingly:
# the engine and the add-ons at -O1, the rest unoptimised. Optimising less
# than -O2 hides no access from the race detector.
tsan_flags="-O0 -g1 -DNDEBUG"
BUILD_TARGETS="brvl_platform_thread_tests brvl_sound_tests brvl_engine_thread_tests brvl_app_thread_tests" \
    ./scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRVL_TSAN=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$tsan_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$tsan_flags" \
    -DBRVL_BUILD_BENCH=OFF
tsan_options="halt_on_error=1:suppressions=$(pwd)/scripts/tsan.supp"
TSAN_OPTIONS="$tsan_options" ./build-tsan/tests/platform/brvl_platform_thread_tests \
    --gtest_filter='MessageQueue.*:ModalLoops.*:Timers.*:MessageDispatch.*:DialogTest.APostFromAWorker*'
TSAN_OPTIONS="$tsan_options" ./build-tsan/tests/engine/brvl_engine_thread_tests \
    --gtest_filter='FftPlan.Concurrent*:FullRun.TwoRunsOnTwoThreads*:PreviewCache.*'
TSAN_OPTIONS="$tsan_options" ./build-tsan/tests/app/brvl_app_thread_tests
(cd build-tsan && TSAN_OPTIONS="$tsan_options" ctest --output-on-failure -L sound)

echo "All tests passed (normal, address/undefined-behaviour and thread sanitizer builds, fuzz harnesses' seeds)."
