#!/usr/bin/env python3
"""The 50 MB text table of bench_text_import (BM_TextTableFileImport) read
with numpy.loadtxt.

Writes a table of the same shape (385,000 lines of 20 numbers from 0.00 to
199.99, ';'-separated, CR LF) and times numpy.loadtxt on it, five runs, with
the process's peak resident memory during each run (reset before it, as the
C++ benchmark does), so that the figures stand side by side with
`bench_text_import`. Needs python3-numpy (Debian's /usr/bin/python3).

--shapes: also the tables of the shapes users have (BM_TextImportShape of
`bench_text_import`: tab, ';' and blank separators, a third of the cells in
E-notation, the decimal comma), written byte for byte as the benchmark
writes them.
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

# The shapes of bench_text_import's BM_TextImportShape/<index>, in the order
# of TextTableShapes in bench/LargeFiles.h: name, rows, columns, separator,
# decimal mark, every how many cells one is in E-notation (0: none).
SHAPES = [
    ("tab_third_e", 344547, 12, "\t", ".", 3),
    ("semicolon", 344547, 12, ";", ".", 0),
    ("spaces", 344547, 12, " ", ".", 0),
    ("decimal_comma", 344547, 12, ";", ",", 0),
    ("decimal_comma_third_e", 344547, 12, "\t", ",", 3),
]


def write_table(path):
    rng = random.Random(25)
    with open(path, "wb") as out:
        for _ in range(ROWS):
            cells = []
            for _ in range(COLUMNS):
                v = rng.randint(0, 19999)
                cells.append("%d.%02d" % (v // 100, v % 100))
            out.write((";".join(cells) + "\r\n").encode())


def write_shaped_table(path, shape):
    """The same bytes as WriteShapedTable in bench/LargeFiles.h."""
    _, rows, columns, separator, decimal, e_every = shape
    state = 25
    mask = (1 << 64) - 1

    def draw():
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) & mask
        return state >> 33

    number = 0
    lines = []
    for _ in range(rows):
        cells = []
        for _ in range(columns):
            if e_every and number % e_every == 0:
                m = draw() % 10000000
                e = draw() % 41 - 20
                cells.append("%d.%06dE%s%02d" % (m // 1000000, m % 1000000, "-" if e < 0 else "+", abs(e)))
            else:
                v = draw() % 1000000000
                cells.append("%d.%06d" % (v // 1000000, v % 1000000))
            number += 1
        lines.append(separator.join(cells).replace(".", decimal))
    with open(path, "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode())


def time_loadtxt(numpy, path, shape_rows, shape_columns, **options):
    times, peaks = [], []
    for _ in range(5):
        reset_peak()
        start = time.perf_counter()
        table = numpy.loadtxt(path, **options)
        times.append((time.perf_counter() - start) * 1000)
        peaks.append(peak_megabytes())
        assert table.shape == (shape_rows, shape_columns)
        del table
    return times, peaks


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
        times, peaks = time_loadtxt(numpy, path, ROWS, COLUMNS, delimiter=";")
        print("numpy.loadtxt: min %.0f ms, median %.0f ms; peak min %.0f MB, median %.0f MB (%.1f MB file)"
              % (min(times), statistics.median(times), min(peaks), statistics.median(peaks),
                 os.path.getsize(path) / 1e6))
        # For bench/side_by_side.py: the same figures as one line of JSON.
        figures = {"median_ms": statistics.median(times), "median_peak_MB": statistics.median(peaks),
                   "min_ms": min(times), "min_peak_MB": min(peaks), "shapes": []}
        # The shapes users have: each file read as numpy reads it, a decimal
        # comma through a converter (numpy.loadtxt knows only the point).
        for shape in SHAPES if "--shapes" in sys.argv[1:] else []:
            name, rows, columns, separator, decimal, _ = shape
            write_shaped_table(path, shape)
            options = {"delimiter": None if separator == " " else separator}
            if decimal == ",":
                options["converters"] = lambda text: float(text.replace(",", "."))
                options["encoding"] = "utf-8"
            times, peaks = time_loadtxt(numpy, path, rows, columns, **options)
            print("%s: numpy.loadtxt min %.0f ms, median %.0f ms; peak min %.0f MB, median %.0f MB (%.1f MB file)"
                  % (name, min(times), statistics.median(times), min(peaks), statistics.median(peaks),
                     os.path.getsize(path) / 1e6))
            figures["shapes"].append({"median_ms": statistics.median(times),
                                      "median_peak_MB": statistics.median(peaks)})
        # For bench/side_by_side.py: the same figures as one line of JSON.
        if "--json" in sys.argv[1:]:
            print(json.dumps(figures))


if __name__ == "__main__":
    main()
