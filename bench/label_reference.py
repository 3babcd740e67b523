#!/usr/bin/env python3
"""The object labelling of bench_analysis_methods (LabelHalfMarked) in scipy.

Builds the same masks as the C++ benchmark (the cells whose hash value of
bench/median_reference.py lies below 500, about half of them) on squares of
1000 and 2000 cells a side and times scipy.ndimage.label with corners
joining (a 3 x 3 structure of ones), min and median of several runs, so that
the figures stand side by side with `bench_analysis_methods
--benchmark_filter=LabelHalfMarked`. Needs python3-scipy; says so and stops
when it is missing.
"""
import statistics
import sys
import time

import numpy


def values(side):
    i = numpy.arange(side, dtype=numpy.uint64)[:, None]
    j = numpy.arange(side, dtype=numpy.uint64)[None, :]
    with numpy.errstate(over="ignore"):
        h = ((i * numpy.uint64(2654435761)) ^ (j * numpy.uint64(40503) + numpy.uint64(0x9E3779B9))) * numpy.uint64(
            0x2545F4914F6CDD1D
        )
    return ((h >> numpy.uint64(40)) % numpy.uint64(100000)).astype(numpy.float64) / 100.0


def timed(function, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        function()
        times.append((time.perf_counter() - start) * 1000.0)
    return min(times), statistics.median(times)


def main():
    try:
        import scipy.ndimage
    except ImportError:
        print("scipy: not installed")
        return 0
    structure = numpy.ones((3, 3))
    for side in (1000, 2000):
        mask = values(side) < 500
        _, objects = scipy.ndimage.label(mask, structure=structure)
        low, middle = timed(lambda: scipy.ndimage.label(mask, structure=structure))
        print(f"scipy.ndimage.label {side}x{side}: min {low:.1f} ms, median {middle:.1f} ms, {objects} objects")
    return 0


if __name__ == "__main__":
    sys.exit(main())
