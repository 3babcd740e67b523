#!/usr/bin/env python3
"""The 50 MB text table of bench_text_import (BM_TextTableFileImport) read
with numpy.loadtxt.

Writes a table of the same shape (385,000 lines of 20 numbers from 0.00 to
199.99, ';'-separated, CR LF) and times numpy.loadtxt on it, five runs, with
the process's peak resident memory during each run (reset before it, as the
C++ benchmark does), so that the figures stand side by side with
`bench_text_import`. Needs python3-numpy (Debian's /usr/bin/python3).
"""
import json
import os
import random
import statistics
import sys
import tempfile
import time

ROWS = 385000
COLUMNS = 20


def write_table(path):
    rng = random.Random(25)
    with open(path, "wb") as out:
        for _ in range(ROWS):
            cells = []
            for _ in range(COLUMNS):
                v = rng.randint(0, 19999)
                cells.append("%d.%02d" % (v // 100, v % 100))
            out.write((";".join(cells) + "\r\n").encode())


def reset_peak():
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")


def peak_megabytes():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return float(line.split()[1]) / 1024.0
    return 0.0


def main():
    try:
        import numpy
    except ImportError:
        print("numpy not installed")
        return
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "table.txt")
        write_table(path)
        times, peaks = [], []
        for _ in range(5):
            reset_peak()
            start = time.perf_counter()
            table = numpy.loadtxt(path, delimiter=";")
            times.append((time.perf_counter() - start) * 1000)
            peaks.append(peak_megabytes())
            assert table.shape == (ROWS, COLUMNS)
            del table
        print("numpy.loadtxt: min %.0f ms, median %.0f ms; peak min %.0f MB, median %.0f MB (%.1f MB file)"
              % (min(times), statistics.median(times), min(peaks), statistics.median(peaks),
                 os.path.getsize(path) / 1e6))
        # For bench/side_by_side.py: the same figures as one line of JSON.
        if "--json" in sys.argv[1:]:
            print(json.dumps({"median_ms": statistics.median(times), "median_peak_MB": statistics.median(peaks),
                              "min_ms": min(times), "min_peak_MB": min(peaks)}))


if __name__ == "__main__":
    main()
