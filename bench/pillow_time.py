# Pillow reading an SGI file: Image.open(path).load() timed in this process
# RUNS times after one warm-up; prints the seconds of each run.
# Usage: python3 pillow_time.py RUNS PATH
import sys
import time

from PIL import Image


def load(path):
    with Image.open(path) as image:
        image.load()


runs, path = int(sys.argv[1]), sys.argv[2]
load(path)
times = []
for _ in range(runs):
    start = time.perf_counter()
    load(path)
    times.append(time.perf_counter() - start)
print(" ".join(f"{t:.6f}" for t in times))
