#!/usr/bin/env python3
"""Times this tree's add-on and stage benchmarks against another commit's.

    scripts/bench-against.py <commit> [--pairs 5] [--passes 3] [--cores 7]
                             [--filter REGEX] [--benches "addon_bench ..."]

To see what a change costs, name the commit before it, from a tree that has
the change, and run the script on the cores builds may use (the timed
processes move to --cores themselves):

    taskset -c 0-5 scripts/bench-against.py HEAD~1
    taskset -c 0-5 scripts/bench-against.py main --filter 'hum_notch|declip'

The commit's tree is unpacked into build-bench-<hash>/src and its benchmarks
are built in build-bench-<hash>/build; this tree's in build/ (or --new-build).
Both are configured as the test command's normal build (RelWithDebInfo with
"-O2 -g1 -DNDEBUG") and only the benchmark programs timed are built.

Each pair runs the commit's program and this tree's, one after the other on
the same pinned core, the first of the two alternating from pair to pair. Each
process runs every benchmark --passes times and keeps the fastest pass: other
work on the machine only ever slows a pass down. The table gives, for each
add-on and stage, the median over the pairs of these minima and the median of
the pairs' new/old ratios, with the lowest and highest ratio. Two or more
--cores run that many pairs at once, one per core.

The figures are wall time: addon_bench's time of each add-on's process call,
stage12_bench's stage1_ms and stage2_ms, the time of the stage-3 and stage-4
benchmarks. addon_bench's Spectral Declip cases over clipped tracks and its
96 kHz Phase Align case take five minutes a process on their own; they are
left out unless --filter names them.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
RELEASE_FLAGS = "-O2 -g1 -DNDEBUG"
CONFIGURE_OPTIONS = [
    "-G",
    "Ninja",
    "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=" + RELEASE_FLAGS,
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=" + RELEASE_FLAGS,
]
BENCHES = ["addon_bench", "stage12_bench", "stage3_dynamics_bench", "stage4_limiters_bench"]
# Every add-on at its defaults, the default-track benchmarks of addon_bench.
ADDON_FILTER = r"^BM_Addon/[a-z0-9_]+/iterations|^BM_BareLookaheadLimiter"
# Counters that are not times of the work (stage4's system time of the process).
NOT_TIMES = {"sys_ms"}


def run(command, cwd=ROOT, log=None):
    with open(log, "w") if log else open(os.devnull, "w") as out:
        status = subprocess.call(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
    if status != 0:
        if log:
            sys.stderr.write(open(log).read()[-4000:])
        sys.exit("failed: " + " ".join(command))


def build(source, folder, benches):
    """Configures folder from source like the test command's normal build and
    builds the benchmark programs that source has; returns their paths."""
    os.makedirs(folder, exist_ok=True)
    run(["cmake", "-S", source, "-B", folder] + CONFIGURE_OPTIONS,
        log=os.path.join(folder, "bench-configure.log"))
    present = [b for b in benches if os.path.exists(os.path.join(source, "bench", b + ".cpp"))]
    run(["cmake", "--build", folder, "--target"] + present,
        log=os.path.join(folder, "bench-build.log"))
    return {b: os.path.join(folder, "bench", b) for b in present}


def unpack(commit):
    """The commit's tree in build-bench-<hash>/src, unpacked once."""
    full = subprocess.check_output(["git", "rev-parse", "--verify", commit + "^{commit}"],
                                   cwd=ROOT, text=True).strip()
    home = os.path.join(ROOT, "build-bench-" + full[:10])
    source = os.path.join(home, "src")
    if not os.path.isfile(os.path.join(source, "CMakeLists.txt")):
        shutil.rmtree(source, ignore_errors=True)
        os.makedirs(source)
        archive = subprocess.Popen(["git", "archive", full], cwd=ROOT, stdout=subprocess.PIPE)
        subprocess.check_call(["tar", "-x", "-C", source], stdin=archive.stdout)
        if archive.wait() != 0:
            sys.exit("git archive failed for " + commit)
    return full, home, source


def milliseconds(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


def figures(program, core, passes, bench_filter):
    """One process of program on core: each row's fastest pass, in ms."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = ["taskset", "-c", str(core), program,
                   "--benchmark_repetitions=%d" % passes,
                   "--benchmark_out_format=json", "--benchmark_out=" + out.name]
        if bench_filter:
            command.append("--benchmark_filter=" + bench_filter)
        status = subprocess.call(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if status != 0:
            sys.exit("failed: " + " ".join(command))
        report = json.load(open(out.name))
    fastest = {}
    for entry in report.get("benchmarks", []):
        if entry.get("run_type", "iteration") != "iteration" or entry.get("error_occurred"):
            continue
        name = re.sub(r"/iterations:\d+$", "", entry.get("run_name", entry["name"]))
        # A benchmark that times its parts itself gives them as counters in ms.
        parts = {k: v for k, v in entry.items() if k.endswith("_ms") and k not in NOT_TIMES}
        if not parts:
            parts = {"": milliseconds(entry["real_time"], entry["time_unit"])}
        for part, value in parts.items():
            row = name + (" " + part if part else "")
            fastest[row] = min(value, fastest.get(row, value))
    return fastest


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("commit", help="the commit to compare with, e.g. HEAD~1 or main")
    parser.add_argument("--pairs", type=int, default=5, help="old/new pairs of processes (5)")
    parser.add_argument("--passes", type=int, default=3,
                        help="passes of each benchmark in a process; the fastest counts (3)")
    parser.add_argument("--cores", default=os.environ.get("BENCH_CORES", "7"),
                        help="cores the timed processes are pinned to, comma-separated; "
                        "one pair at a time on each (BENCH_CORES, else 7)")
    parser.add_argument("--filter", default="",
                        help="regex of addon_bench's benchmarks to time (every add-on)")
    parser.add_argument("--benches", default=" ".join(BENCHES),
                        help="benchmark programs to time (%s)" % " ".join(BENCHES))
    parser.add_argument("--new-build", default="build",
                        help="this tree's build folder (build, the test command's normal build)")
    parser.add_argument("--threshold", type=float, default=1.05,
                        help="new/old above which a row is marked (1.05)")
    options = parser.parse_args()

    benches = options.benches.split()
    full, home, source = unpack(options.commit)
    print("building %s in %s" % (full[:10], os.path.relpath(home, ROOT)), flush=True)
    old = build(source, os.path.join(home, "build"), benches)
    print("building this tree in %s" % options.new_build, flush=True)
    new = build(ROOT, os.path.join(ROOT, options.new_build), benches)
    programs = [b for b in benches if b in old and b in new]
    filters = {b: None for b in programs}
    if "addon_bench" in filters:
        filters["addon_bench"] = options.filter or ADDON_FILTER

    cores = [c.strip() for c in options.cores.split(",") if c.strip()]
    results = [None] * options.pairs  # per pair: (old figures, new figures)
    lock = threading.Lock()
    queue = list(range(options.pairs))

    def work(core):
        while True:
            with lock:
                if not queue:
                    return
                pair = queue.pop(0)
            sides = {}
            order = ("old", "new") if pair % 2 == 0 else ("new", "old")
            for side in order:
                tree = old if side == "old" else new
                sides[side] = {}
                for bench in programs:
                    sides[side].update(figures(tree[bench], core, options.passes, filters[bench]))
            results[pair] = (sides["old"], sides["new"])
            with lock:
                print("pair %d of %d done on core %s" % (pair + 1, options.pairs, core),
                      flush=True)

    threads = [threading.Thread(target=work, args=(core,)) for core in cores]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if None in results:
        sys.exit("a pair failed")

    rows = [r for r in results[0][1] if all(r in o and r in n for o, n in results)]
    width = max(len(r) for r in rows)
    print("\nnew: this tree; old: %s; %d pairs, the fastest of %d passes a process, on core %s"
          % (full[:10], options.pairs, options.passes, ",".join(cores)))
    print("%-*s %10s %10s %8s %15s" % (width, "benchmark", "old ms", "new ms", "new/old",
                                       "pairs' range"))
    above = []
    for row in rows:
        ratios = [n[row] / o[row] for o, n in results if o[row] > 0]
        if not ratios:
            continue
        ratio = statistics.median(ratios)
        mark = " *" if ratio > options.threshold else ""
        if mark:
            above.append(row)
        print("%-*s %10.3f %10.3f %8.3f %7.3f-%-7.3f%s"
              % (width, row, statistics.median(o[row] for o, _ in results),
                 statistics.median(n[row] for _, n in results), ratio, min(ratios),
                 max(ratios), mark))
    print("\n%d of %d above %.2f%s" % (len(above), len(rows), options.threshold,
                                        (": " + ", ".join(above)) if above else ""))


if __name__ == "__main__":
    main()
