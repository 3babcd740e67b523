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
import sys

import numpy

from median_reference import timed, values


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
        low, middle = timed(lambda: scipy.ndimage.label(mask, structure=structure), runs=5)
        print(f"scipy.ndimage.label {side}x{side}: min {low:.1f} ms, median {middle:.1f} ms, {objects} objects")
    return 0


if __name__ == "__main__":
    sys.exit(main())
