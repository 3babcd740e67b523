#!/usr/bin/env python3
"""Runs benchmarks of two builds side by side in one run on one machine: the
build before a change and the build after it, alternating (before, after,
then after, before, ...) for a number of rounds, so that the load of the
machine falls on both alike. Prints the median of each figure (the time and
every counter) for both builds.

    bench/side_by_side.py --before ../main/build --after build \\
        bench_large_projects:'BM_LoadFromTree/MB:200/' \\
        bench_text_import_road --numpy --rounds 3

Each benchmark is named by its program in bench/ of the build folders, with
an optional filter after ':'. --numpy runs bench/loadtxt_reference.py in each
round as well (numpy.loadtxt on the same 50 MB table, needs python3-numpy)
and gives the text imports' figures as multiples of its own; --cv2 runs
bench/median_reference.py in each round (cv2.medianBlur 5 x 5 float32 on one
thread, needs python3-opencv) and gives the MedianField figures (each copy
of the median's vector code) as multiples of its own.

A build before a change that lacks a benchmark program can be made from a
worktree of that commit with this folder's benchmark sources copied in (the
benchmarks use only interfaces the program had before).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def run_benchmark(build, program, bench_filter):
    command = [os.path.join(build, "bench", program), "--benchmark_format=json"]
    if bench_filter:
        command.append("--benchmark_filter=" + bench_filter)
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    done = subprocess.run(command, capture_output=True, text=True, env=env, check=False)
    if done.returncode != 0:
        sys.exit("%s failed:\n%s" % (" ".join(command), done.stderr[-2000:]))
    figures = {}
    for entry in json.loads(done.stdout)["benchmarks"]:
        if entry.get("error_occurred"):
            sys.exit("%s: %s" % (entry["name"], entry.get("error_message", "error")))
        row = {"time_ms": entry["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]}
        for key, value in entry.items():
            if key.endswith(("_MB", "_ms", "_x_file", "_shown", "_lines")) and isinstance(value, (int, float)):
                row[key] = value
        figures[entry["name"]] = row
    return figures


def run_numpy():
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    done = subprocess.run([python, os.path.join(HERE, "loadtxt_reference.py"), "--json", "--shapes"],
                          capture_output=True, text=True, check=False)
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    if done.returncode != 0 or not lines:
        sys.exit("loadtxt_reference.py gave no figures:\n" + done.stdout + done.stderr)
    return json.loads(lines[-1])


def run_cv2():
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    done = subprocess.run([python, os.path.join(HERE, "median_reference.py"), "--json"],
                          capture_output=True, text=True, check=False)
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    if done.returncode != 0 or not lines:
        sys.exit("median_reference.py gave no figures:\n" + done.stdout + done.stderr)
    return json.loads(lines[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True, help="build folder before the change")
    parser.add_argument("--after", required=True, help="build folder after the change")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--numpy", action="store_true", help="numpy.loadtxt on the 50 MB table in each round")
    parser.add_argument("--cv2", action="store_true", help="cv2.medianBlur 5 x 5 in each round")
    parser.add_argument("benchmarks", nargs="+", help="program[:filter]")
    args = parser.parse_args()

    seen = {"before": {}, "after": {}}
    numpy = []
    cv2 = []
    for round_number in range(args.rounds):
        order = ("before", "after") if round_number % 2 == 0 else ("after", "before")
        for named in args.benchmarks:
            program, _, bench_filter = named.partition(":")
            for side in order:
                build = args.before if side == "before" else args.after
                for name, row in run_benchmark(build, program, bench_filter).items():
                    for key, value in row.items():
                        seen[side].setdefault(name, {}).setdefault(key, []).append(value)
        if args.numpy:
            numpy.append(run_numpy())
        if args.cv2:
            cv2.append(run_cv2())
        print("round %d of %d done" % (round_number + 1, args.rounds), file=sys.stderr)

    # numpy's figures for each benchmark: the shaped tables' own (named by
    # BM_TextImportShape/<index>), the 50 MB ';' table's for the other imports.
    reference = {}
    shape_references = []
    if numpy:
        reference = {"time_ms": statistics.median(n["median_ms"] for n in numpy),
                     "peak_MB": statistics.median(n["median_peak_MB"] for n in numpy)}
        print("numpy.loadtxt, median of %d rounds: %.0f ms, peak %.0f MB"
              % (len(numpy), reference["time_ms"], reference["peak_MB"]))
        for index in range(len(numpy[0]["shapes"])):
            shape_references.append({"time_ms": statistics.median(n["shapes"][index]["median_ms"] for n in numpy),
                                     "peak_MB": statistics.median(n["shapes"][index]["median_peak_MB"] for n in numpy)})
            print("numpy.loadtxt, shape %d: %.0f ms, peak %.0f MB"
                  % (index, shape_references[-1]["time_ms"], shape_references[-1]["peak_MB"]))
    if cv2:
        median_reference = {"time_ms": statistics.median(c["median_ms"] for c in cv2)}
        print("cv2.medianBlur 5x5 float32, one thread, median of %d rounds: %.2f ms"
              % (len(cv2), median_reference["time_ms"]))
    names = sorted(set(seen["before"]) | set(seen["after"]))
    print("%-60s %-14s %12s %12s" % ("benchmark", "figure", "before", "after"))
    for name in names:
        own = reference
        if cv2 and name.startswith("MedianField"):
            own = median_reference
        elif name.startswith("BM_TextImportShape/"):
            index = int(name.split("/")[1])
            own = shape_references[index] if index < len(shape_references) else {}
        keys = sorted(set(seen["before"].get(name, {})) | set(seen["after"].get(name, {})))
        for key in keys:
            cells = []
            for side in ("before", "after"):
                values = seen[side].get(name, {}).get(key)
                cells.append("%.2f" % statistics.median(values) if values else "-")
            line = "%-60s %-14s %12s %12s" % (name, key, cells[0], cells[1])
            reference_name = ("numpy" if "TextImport" in name or "TextTableFileImport" in name
                              else "cv2" if cv2 and name.startswith("MedianField") else None)
            if key in own and reference_name:
                ratios = []
                for side in ("before", "after"):
                    values = seen[side].get(name, {}).get(key)
                    ratios.append("%.2fx" % (statistics.median(values) / own[key]) if values else "-")
                line += "   %s x: %s / %s" % ((reference_name,) + tuple(ratios))
            print(line)


if __name__ == "__main__":
    main()
