#!/usr/bin/env python3
"""Times this tree's add-on and stage benchmarks against another commit's.

    scripts/bench-against.py <commit> [--build-type RelWithDebInfo|Release]
                             [--pairs 5] [--passes 3] [--cores LIST]
                             [--filter NAMES] [--benches "addon_bench ..."]
                             [--threshold 1.05] [--floor 1.0]

To see what a change costs, name the commit before it, from a tree that has
the change:

    scripts/bench-against.py HEAD~1
    taskset -c 0,1 scripts/bench-against.py main --filter 'hum_notch|spectral_declip'
    scripts/bench-against.py main --build-type Release

The commit's tree is unpacked into build-bench-<hash>/src and its benchmarks
are built in build-bench-<hash>/<build type>; this tree's in build/ for
RelWithDebInfo, the test command's normal build ("-O2 -g1 -DNDEBUG"), and in
build-release/ for Release ("-O3 -DNDEBUG", what CMake gives a Release
build), or --new-build. Only the benchmark programs timed are built.

The figures are processor time, not wall time, so that the stretches other
work holds the core do not count (its contention for caches and memory still
does): Google Benchmark's CPU time of each case (its thread's time in the
timed stretch), and where a case also reports the thread time of its parts
as counters named <part>_cpu_ms (stage12_bench's stage1 and stage2), a row
for each part. It is the benchmark thread's time: what the helper threads
that back a large track block spend is not in it. A row that only one side
reports (a part counted since the commit) is named below the table.

Each pair runs the commit's programs and this tree's at the same time, both
pinned to the same core, so that the kernel hands that core to each in turn
every few milliseconds and whatever slows the core meanwhile slows both
alike. On a shared or virtual machine a core's speed wanders: a lone
process on an idle core was seen to run 1.5 times as long for seconds at a
time, one core slow while the next was not, so neither two cores nor two
moments give the sides the same machine. A pass's processor time counts
only that process's own turns (what the switches cost it in refilled caches
still counts, alike on both sides). The sides run the cases in batches of
four, a process a batch on each side, the next batch starting only when
both have ended the last, so that where one side runs a case faster it
does not run ahead and meet the next cases in another stretch of the core's
speed. Each process runs each of its cases --passes times and keeps the
fastest pass. A pair's ratio is new/old of those; the
table gives each side's fastest pass over all pairs, the median of the
pairs' ratios, which is what is judged against --threshold, and their lowest
and highest. A row whose fastest passes are both under --floor ms is shown
but not judged: the timer's own reads and one switch to the other side are
most of such a pass (an add-on that does nothing at its defaults takes a few
microseconds). As many pairs run at once as --cores has cores; by default
--cores is every core the script may run on (its affinity, as taskset sets
it).

--filter names the cases to time, separated by '|': a case's full name as
--benchmark_list_tests prints it without /iterations:N
(BM_Addon/spectral_declip/clipped_throughout/32_passes, BM_Stages12FullRun),
or an add-on's id, which names its default case (hum_notch is
BM_Addon/hum_notch). Without it every case runs but addon_bench's own cases
of one add-on (Spectral Declip's tracks and pass counts, Phase Align at
96 kHz), which take up to five minutes a process and run only when named.

How long it takes, measured on an 8-core virtual machine: building a
tree's four benchmark programs from nothing took 100-134 s on four to eight
free cores, and 6-7 minutes on two cores beside a second such build. A
default run's timing (4 programs, 5 pairs, 3 passes) on two cores, beside
another such run on two more cores and other work on the rest (load 4 to
12), took 29-32 minutes; the judged rows' pairs' ranges had a median width
of 4 %, 46 and 49 of 73 rows were within 5 % and 62 within 10 %, the widest
36 % (Peak Clipper, whose speed rests on predicting its data's branches,
and Stage 3, which allocates track-sized buffers as it runs). The script
prints both times at its end.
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
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
# The test command's normal build and the build CMake gives a user or a
# packager; each has a folder of its own, so neither rebuilds over the other.
RELWITHDEBINFO_FLAGS = "-O2 -g1 -DNDEBUG"
BUILD_TYPES = {
    "RelWithDebInfo": ("build", [
        "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=" + RELWITHDEBINFO_FLAGS,
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=" + RELWITHDEBINFO_FLAGS,
    ]),
    "Release": ("build-release", ["-DCMAKE_BUILD_TYPE=Release"]),
}
BENCHES = ["addon_bench", "stage12_bench", "stage3_dynamics_bench", "stage4_limiters_bench"]
ADDON_PREFIX = "BM_Addon/"
# A case of one add-on beyond its default, timed only when named.
NAMED_ONLY = re.compile(r"^BM_Addon/[^/]+/.+|^BM_PhaseAlignWidestAt96kHz$")
PART_SUFFIX = "_cpu_ms"
CASES_A_PROCESS = 4


def run(command, cwd=ROOT, log=None):
    with open(log, "w") if log else open(os.devnull, "w") as out:
        status = subprocess.call(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
    if status != 0:
        if log:
            sys.stderr.write(open(log).read()[-4000:])
        sys.exit("failed: " + " ".join(command))


def build(source, folder, benches, options):
    """Configures folder from source and builds the benchmark programs that
    source has; returns their paths."""
    os.makedirs(folder, exist_ok=True)
    run(["cmake", "-S", source, "-B", folder, "-G", "Ninja"] + options,
        log=os.path.join(folder, "bench-configure.log"))
    present = [b for b in benches if os.path.exists(os.path.join(source, "bench", b + ".cpp"))]
    if present:
        run(["cmake", "--build", folder, "--target"] + present,
            log=os.path.join(folder, "bench-build.log"))
    return {b: os.path.join(folder, "bench", b) for b in present}


def resolve(commit):
    try:
        return subprocess.check_output(["git", "rev-parse", "--verify", "--quiet",
                                        commit + "^{commit}"], cwd=ROOT, text=True).strip()
    except subprocess.CalledProcessError:
        sys.exit("not a commit: " + commit)


def unpack(full):
    """The commit's tree in build-bench-<hash>/src, unpacked once."""
    home = os.path.join(ROOT, "build-bench-" + full[:10])
    source = os.path.join(home, "src")
    if not os.path.isfile(os.path.join(source, "CMakeLists.txt")):
        shutil.rmtree(source, ignore_errors=True)
        os.makedirs(source)
        archive = subprocess.Popen(["git", "archive", full], cwd=ROOT, stdout=subprocess.PIPE)
        subprocess.check_call(["tar", "-x", "-C", source], stdin=archive.stdout)
        if archive.wait() != 0:
            sys.exit("git archive failed for " + full)
    return home, source


def parse_cores(text, allowed):
    """taskset's list syntax (0,2,4-5); every core must be one this process may use."""
    cores = []
    for item in text.split(","):
        item = item.strip()
        match = re.fullmatch(r"(\d+)(?:-(\d+))?", item)
        if not match:
            sys.exit("--cores: not a core or range: %r" % item)
        first, last = int(match.group(1)), int(match.group(2) or match.group(1))
        cores.extend(c for c in range(first, last + 1) if c not in cores)
    missing = [c for c in cores if c not in allowed]
    if not cores or missing:
        sys.exit("--cores %s: this process may run only on cores %s"
                 % (text, ",".join(map(str, sorted(allowed)))))
    return cores


def case_name(listed):
    return re.sub(r"/iterations:\d+$", "", listed)


def list_cases(program):
    names = subprocess.check_output([program, "--benchmark_list_tests=true"], text=True)
    return [n for n in names.split() if n]


def choose(listed, wanted):
    """The listed names a process runs: those wanted, by full name or add-on
    id, or with no names every case but the named-only ones."""
    if wanted is None:
        return [n for n in listed if not NAMED_ONLY.match(case_name(n))]
    return [n for n in listed
            if case_name(n) in wanted or (case_name(n).startswith(ADDON_PREFIX)
                                          and case_name(n)[len(ADDON_PREFIX):] in wanted)]


def exact(names):
    """A --benchmark_filter that matches these cases and no other, whatever
    iterations either side's program sets."""
    cases = sorted({case_name(n) for n in names})
    return "^(" + "|".join(re.escape(c) for c in cases) + ")(/iterations:[0-9]+)?$"


def milliseconds(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


def figures(program, core, passes, bench_filter):
    """One process of program on core: each row's fastest pass, in ms of
    processor time."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = ["taskset", "-c", str(core), program,
                   "--benchmark_repetitions=%d" % passes,
                   "--benchmark_filter=" + bench_filter,
                   "--benchmark_out_format=json", "--benchmark_out=" + out.name]
        status = subprocess.call(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if status != 0:
            raise RuntimeError("failed: " + " ".join(command))
        # A batch of cases the commit does not have yet leaves no report.
        text = open(out.name).read()
        report = json.loads(text) if text.strip() else {}
    fastest = {}
    for entry in report.get("benchmarks", []):
        if entry.get("run_type", "iteration") != "iteration" or entry.get("error_occurred"):
            continue
        name = case_name(entry.get("run_name", entry["name"]))
        rows = {name: milliseconds(entry["cpu_time"], entry["time_unit"])}
        for key, value in entry.items():
            if key.endswith(PART_SUFFIX):
                rows[name + " " + key[:-len(PART_SUFFIX)]] = value
        for row, value in rows.items():
            fastest[row] = min(value, fastest.get(row, value))
    return fastest


def minutes(seconds):
    return "%d min %02d s" % (seconds // 60, seconds % 60)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("commit", help="the commit to compare with, e.g. HEAD~1 or main")
    parser.add_argument("--build-type", default="RelWithDebInfo", choices=sorted(BUILD_TYPES),
                        help="RelWithDebInfo (-O2 -g1, the test command's normal build) "
                        "or Release (-O3) (RelWithDebInfo)")
    parser.add_argument("--pairs", type=int, default=5, help="old/new pairs of processes (5)")
    parser.add_argument("--passes", type=int, default=3,
                        help="passes of each case in a process; the fastest counts (3)")
    parser.add_argument("--cores", default=os.environ.get("BENCH_CORES"),
                        help="cores the timed processes are pinned to, as taskset lists "
                        "them (0,2-3); a pair at a time on each core "
                        "(BENCH_CORES, else every core this process may run on)")
    parser.add_argument("--filter", default=None,
                        help="cases to time, '|'-separated: full names or add-on ids "
                        "(every add-on's default case and every stage case)")
    parser.add_argument("--benches", default=" ".join(BENCHES),
                        help="benchmark programs to time (%s)" % " ".join(BENCHES))
    parser.add_argument("--new-build", default=None,
                        help="this tree's build folder (build, or build-release for Release)")
    parser.add_argument("--threshold", type=float, default=1.05,
                        help="new/old above which a row is marked (1.05)")
    parser.add_argument("--floor", type=float, default=1.0,
                        help="ms under which both sides' fastest passes are too short "
                        "to judge; such a row is shown, marked '-' (1.0)")
    options = parser.parse_args()

    # Everything that can be wrong with the command is found before a build.
    if options.pairs < 1 or options.passes < 1:
        sys.exit("--pairs and --passes must be at least 1")
    if options.floor < 0:
        sys.exit("--floor must not be negative")
    allowed = os.sched_getaffinity(0)
    cores = (parse_cores(options.cores, allowed) if options.cores
             else sorted(allowed))[:options.pairs]
    # A pair's two sides share one core at the same time (see above); each
    # core runs one pair after another.
    benches = options.benches.split()
    unknown = [b for b in benches if not os.path.exists(os.path.join(ROOT, "bench", b + ".cpp"))]
    if not benches or unknown:
        sys.exit("--benches: no such benchmark program in this tree: " + " ".join(unknown))
    wanted = None
    if options.filter is not None:
        wanted = {n.strip() for n in options.filter.split("|") if n.strip()}
        if not wanted:
            sys.exit("--filter names no case")
    full = resolve(options.commit)
    new_folder, configure = BUILD_TYPES[options.build_type]
    new_folder = os.path.join(ROOT, options.new_build or new_folder)

    started = time.monotonic()
    print("building this tree in %s (%s)" % (os.path.relpath(new_folder, ROOT),
                                              options.build_type), flush=True)
    new = build(ROOT, new_folder, benches, configure)
    chosen = {b: choose(list_cases(new[b]), wanted) for b in benches}
    if wanted is not None:
        found = {case_name(n) for names in chosen.values() for n in names}
        missing = sorted(w for w in wanted
                         if w not in found and ADDON_PREFIX + w not in found)
        if missing:
            sys.exit("--filter: no case is named %s (the names: %s --benchmark_list_tests)"
                     % (", ".join(missing), os.path.relpath(new[benches[0]], ROOT)))
    programs = [b for b in benches if chosen[b]]
    home, source = unpack(full)
    old_folder = os.path.join(home, options.build_type.lower())
    print("building %s in %s" % (full[:10], os.path.relpath(old_folder, ROOT)), flush=True)
    old = build(source, old_folder, programs, configure)
    programs = [b for b in programs if b in old]
    if not programs:
        sys.exit("%s has none of the benchmark programs %s" % (full[:10], " ".join(benches)))
    # A few cases a process, both sides starting each batch together, so that
    # a side that runs ahead (a case much faster on one side) is held back to
    # the other and a case meets the same stretch of the core on both.
    batches = [(b, exact(chosen[b][i:i + CASES_A_PROCESS]))
               for b in programs for i in range(0, len(chosen[b]), CASES_A_PROCESS)]
    built = time.monotonic()
    print("builds took %s; timing on core %s" % (minutes(built - started),
                                                ",".join(map(str, cores))), flush=True)

    results = [None] * options.pairs  # per pair: (old figures, new figures)
    failures = []
    lock = threading.Lock()
    queue = list(range(options.pairs))

    def measure(side, core, bench, bench_filter, sides):
        tree = old if side == "old" else new
        try:
            sides.setdefault(side, {}).update(
                figures(tree[bench], core, options.passes, bench_filter))
        except (RuntimeError, OSError, ValueError) as error:
            with lock:
                failures.append(str(error))

    def work(core):
        while True:
            with lock:
                if not queue or failures:
                    return
                pair = queue.pop(0)
            sides = {}
            for bench, bench_filter in batches:
                both = [threading.Thread(target=measure,
                                         args=(side, core, bench, bench_filter, sides))
                        for side in ("old", "new")]
                for thread in both:
                    thread.start()
                for thread in both:
                    thread.join()
                if failures:
                    return
            results[pair] = (sides["old"], sides["new"])
            with lock:
                print("pair %d of %d done on core %d at %s" % (
                    pair + 1, options.pairs, core, minutes(time.monotonic() - built)),
                    flush=True)

    threads = [threading.Thread(target=work, args=(core,)) for core in cores]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        sys.exit("\n".join(failures))
    timed = time.monotonic() - built

    rows = [r for r in results[0][1] if all(r in o and r in n for o, n in results)]
    one_sided = sorted({r for o, n in results for r in set(o) ^ set(n)})
    if not rows:
        sys.exit("no case both sides report")
    width = max(len(r) for r in rows)
    print("\nnew: this tree; old: %s; %s build; %d pairs, %d passes a process, on core %s; "
          "processor time" % (full[:10], options.build_type, options.pairs, options.passes,
                              ",".join(map(str, cores))))
    print("%-*s %10s %10s %8s %15s" % (width, "benchmark", "old ms", "new ms", "new/old",
                                       "pairs' range"))
    above = []
    short = []
    spreads = []
    for row in rows:
        ratios = [n[row] / o[row] for o, n in results if o[row] > 0]
        if not ratios:
            continue
        ratio = statistics.median(ratios)
        fastest_old = min(o[row] for o, _ in results)
        fastest_new = min(n[row] for _, n in results)
        # A pass of a few microseconds is its timer reads and whatever
        # switch falls in it: its ratio says nothing of the code.
        if max(fastest_old, fastest_new) < options.floor:
            mark = " -"
            short.append(row)
        else:
            spreads.append((max(ratios) - min(ratios)) / ratio)
            mark = " *" if ratio > options.threshold else ""
            if mark:
                above.append(row)
        print("%-*s %10.3f %10.3f %8.3f %7.3f-%-7.3f%s"
              % (width, row, fastest_old, fastest_new, ratio, min(ratios), max(ratios), mark))
    if one_sided:
        print("\nonly one side reports: " + ", ".join(one_sided))
    print("\n%d of %d judged above %.2f%s" % (len(above), len(rows) - len(short),
                                               options.threshold,
                                               (": " + ", ".join(above)) if above else ""))
    if short:
        print("not judged, both sides under %g ms (-): %s" % (options.floor, ", ".join(short)))
    if spreads:
        print("judged rows' pairs' range over the median ratio: median %.1f%%, widest %.1f%%"
              % (100 * statistics.median(spreads), 100 * max(spreads)))
    print("builds %s, timing %s" % (minutes(built - started), minutes(timed)))


if __name__ == "__main__":
    main()
