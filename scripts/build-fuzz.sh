#!/bin/sh
# Builds the libFuzzer harnesses of tests/fuzz through CMake (clang, BRVL_FUZZ)
# from the same library targets as the program, lays out their seed corpora,
# and runs them.
#   scripts/build-fuzz.sh                        build every target into build-fuzz/
#   scripts/build-fuzz.sh check [seconds]        build, then run each target over
#                                                its seeds for a few seconds (5)
#   scripts/build-fuzz.sh run 300 [name] [jobs]  build, then fuzz one target (wav)
#                                                for 300 seconds
# Targets: wav flac ogg mp3 comments prs settings store designer stage packer.
# Corpora grow in build-fuzz/corpus-<name>, findings land in build-fuzz/findings-<name>.
set -eu
cd "$(dirname "$0")/.."
root="$(pwd)"
out="$root/build-fuzz"
names="wav flac ogg mp3 comments prs settings store designer stage packer"

# Line tables and -O1: reports keep their file and line, and the build is
# about as quick as it gets. Only the harnesses and what they link are built.
CC=clang CXX=clang++ BUILD_TARGETS=brvl_fuzz ./scripts/build.sh "$out" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
    -DBRVL_FUZZ=ON -DBRVL_BUILD_TESTS=OFF -DBRVL_BUILD_BENCH=OFF

binary_of() {
    case "$1" in
    wav | flac | ogg | mp3) echo "$out/tests/fuzz/$1_reader_fuzz" ;;
    comments) echo "$out/tests/fuzz/library_comments_fuzz" ;;
    prs) echo "$out/tests/fuzz/prs_reader_fuzz" ;;
    settings) echo "$out/tests/fuzz/settings_loader_fuzz" ;;
    store) echo "$out/tests/fuzz/profile_store_fuzz" ;;
    designer) echo "$out/tests/fuzz/designer_layout_fuzz" ;;
    stage) echo "$out/tests/fuzz/stage_layout_fuzz" ;;
    packer) echo "$out/tests/fuzz/grid_packer_fuzz" ;;
    *)
        echo "unknown fuzz target: $1" >&2
        exit 2
        ;;
    esac
}

# Each target's limits, as tests/fuzz/CMakeLists.txt gives them (the seed
# replay of the sanitizer build keeps the same ones).
options_of() {
    limits="$(cat "$(binary_of "$1").limits")"
    case "$1" in
    wav) echo "-dict=$root/tests/fuzz/wav.dict $limits" ;;
    *) echo "$limits" ;;
    esac
}

# Seeds: the files under tests/fuzz/seeds, the settings documents the tests
# keep, short FLAC, Ogg and MP3 files made by libsndfile and a few ".prs" files.
for name in $names; do
    mkdir -p "$out/corpus-$name" "$out/findings-$name"
    if [ -d "tests/fuzz/seeds/$name" ]; then
        cp tests/fuzz/seeds/"$name"/* "$out/corpus-$name/"
    fi
done
find tests -name '*.mst' -size -64k -exec cp {} "$out/corpus-settings/" \;
"$out/tests/fuzz/compressed_seed_corpus" "$out"
"$out/tests/fuzz/prs_seed_corpus" "$out/corpus-prs"

# The leak of an Ogg cut inside its headers is libvorbis's own.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
# libopusfile's own leak is suppressed by its function's name, which only a
# slow unwind reaches (the library has no frame pointers); it slows the
# harness, so only the one that reaches libopusfile unwinds slowly.
asan_options_of() {
    case "$1" in
    ogg) echo "${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" ;;
    *) echo "${ASAN_OPTIONS:-}" ;;
    esac
}
fuzz() { # name seconds [jobs]
    name="$1"
    binary="$(binary_of "$name")"
    # Read here, not inside the command line below, where a missing limits
    # file would let the fuzzer run without its bounds.
    options="$(options_of "$name")"
    asan_options="$(asan_options_of "$name")"
    parallel=""
    if [ "${3:-1}" -gt 1 ]; then
        parallel="-jobs=$3 -workers=$3"
    fi
    # libFuzzer writes one log per job into the working folder.
    # shellcheck disable=SC2046,SC2086
    (cd "$out" && ASAN_OPTIONS="$asan_options" "$binary" "$out/corpus-$name" $options -max_total_time="$2" \
        $parallel -artifact_prefix="$out/findings-$name/" -print_final_stats=1)
}

case "${1:-}" in
"") ;;
check)
    # Each harness once over its corpus and a few seconds beyond, so none
    # can rot unseen; the output is kept only when one fails.
    for name in $names; do
        if ! fuzz "$name" "${2:-5}" > "$out/check-$name.log" 2>&1; then
            cat "$out/check-$name.log"
            echo "fuzz target $name failed its check" >&2
            exit 1
        fi
        grep -h "stat::number_of_executed_units" "$out/check-$name.log" | sed "s/^/$name: /"
    done
    ;;
run)
    fuzz "${3:-wav}" "${2:-300}" "${4:-1}"
    ;;
*)
    echo "usage: $0 [check [seconds] | run seconds [name] [jobs]]" >&2
    exit 2
    ;;
esac
