#!/usr/bin/env python3
"""The 5 x 5 median of bench_analysis_methods (MedianField) in OpenCV and scipy.

Builds the same 1024 x 1024 values as the C++ benchmark and times
cv2.medianBlur (float32, the widest type it takes for a 5 x 5 window) and
scipy.ndimage.median_filter (float64), best of several runs, so that the
figures stand side by side with `bench_analysis_methods
--benchmark_filter=MedianField`. Needs python3-scipy and python3-opencv.
With --json only OpenCV runs and its figures come as one line of JSON (for
bench/side_by_side.py --cv2).
"""
import json
import statistics
import sys
import time

import numpy

SIDE = 1024


def values(side=SIDE):
    i = numpy.arange(side, dtype=numpy.uint64)[:, None]
    j = numpy.arange(side, dtype=numpy.uint64)[None, :]
    with numpy.errstate(over="ignore"):
        h = ((i * numpy.uint64(2654435761)) ^ (j * numpy.uint64(40503) + numpy.uint64(0x9E3779B9))) * numpy.uint64(
            0x2545F4914F6CDD1D
        )
    return ((h >> numpy.uint64(40)) % numpy.uint64(100000)).astype(numpy.float64) / 100.0


def timed(function, runs=7):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        function()
        times.append((time.perf_counter() - start) * 1000.0)
    return min(times), statistics.median(times)


def timed_text(function, runs=7):
    low, middle = timed(function, runs)
    return f"min {low:.1f} ms, median {middle:.1f} ms"


def main():
    data = values()
    if "--json" in sys.argv[1:]:
        import cv2

        cv2.setNumThreads(1)
        single = data.astype(numpy.float32)
        low, middle = timed(lambda: cv2.medianBlur(single, 5))
        print(json.dumps({"min_ms": low, "median_ms": middle}))
        return
    try:
        import scipy.ndimage

        print(f"scipy.ndimage.median_filter 5x5 float64: {timed_text(lambda: scipy.ndimage.median_filter(data, size=5))}")
    except ImportError:
        print("scipy: not installed")
    try:
        import cv2

        cv2.setNumThreads(1)
        single = data.astype(numpy.float32)
        print(f"cv2.medianBlur 5x5 float32, one thread:  {timed_text(lambda: cv2.medianBlur(single, 5))}")
    except ImportError:
        print("cv2: not installed")


if __name__ == "__main__":
    main()
