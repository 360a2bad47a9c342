#!/usr/bin/env python3
"""What a build feels of octavel-cli, each against its yardstick, measured side by side in one
run (interleaved, medians):

  - a declaration (--c-array) against the plain listing of the same large source (goal: 0.9 of
    its speed or more);
  - a whole process listing a 1 KiB source into a new file, against `xxd -i` doing the same
    (goal: no slower);
  - `octavel-cli big - | cat > /dev/null` against `cat listing | cat > /dev/null`, the pipe's
    own limit for the same bytes (goal: 0.9 of it or more).

    bench/build_speed.py [OCTAVEL_CLI] [SIZE_MIB] [RUNS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

cli = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/cli/octavel-cli")
size_mib = int(sys.argv[2]) if len(sys.argv) > 2 else 64
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
small_runs = 60 * runs
if not os.access(cli, os.X_OK):
    sys.exit(f"bench: no octavel-cli at {cli}; build first")
if not shutil.which("xxd"):
    sys.exit("bench: xxd is missing (apt-get install xxd)")

work = tempfile.mkdtemp(prefix="octavel-bench.")
big = os.path.join(work, "big.bin")
small = os.path.join(work, "small.bin")
with open(big, "wb") as out:
    out.write(os.urandom(size_mib * 1024 * 1024))
with open(small, "wb") as out:
    out.write(os.urandom(1024))
listing = os.path.join(work, "listing.txt")
subprocess.run([cli, big, listing], check=True)
target = os.path.join(work, "target.txt")


def seconds(run, settle):
    if os.path.exists(target):
        os.unlink(target)
    if settle:
        # No run is slowed by the writeback of the one before.
        os.sync()
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def process(*command):
    return lambda: subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def piped(*command):
    def run():
        first = subprocess.Popen(command, stdout=subprocess.PIPE)
        second = subprocess.Popen(["cat"], stdin=first.stdout, stdout=subprocess.DEVNULL)
        first.stdout.close()
        if second.wait() != 0 or first.wait() != 0:
            raise RuntimeError(f"{command} failed")
    return run


def medians(cases, count, settle):
    times = {name: [] for name in cases}
    for _ in range(count):
        for name, run in cases.items():
            times[name].append(seconds(run, settle))
    return {name: statistics.median(values) for name, values in times.items()}


try:
    large = medians({
        "plain": process(cli, big, target),
        "declaration": process(cli, "--c-array=big", big, target),
        "octavel | cat": piped(cli, big, "-"),
        "cat | cat": piped("cat", listing),
    }, runs, settle=True)
    tiny = medians({
        "octavel-cli": process(cli, small, target),
        "xxd -i": process("xxd", "-i", small, target),
    }, small_runs, settle=False)
finally:
    shutil.rmtree(work)

print(f"source {size_mib} MiB, median of {runs} runs; 1 KiB source, median of {small_runs} runs")
for name, value in large.items():
    print(f"  {name:14} {value:8.3f} s  {size_mib / value:8.1f} input MiB/s")
for name, value in tiny.items():
    print(f"  {name:14} {value * 1000:8.3f} ms for 1 KiB")
print(f"  declaration / plain listing speed:  {large['plain'] / large['declaration']:5.2f} (goal: 0.9 or more)")
print(f"  1 KiB: octavel-cli / xxd -i time:   {tiny['octavel-cli'] / tiny['xxd -i']:5.2f} (goal: 1.0 or less)")
print(f"  pipe: octavel / cat limit speed:    {large['cat | cat'] / large['octavel | cat']:5.2f} (goal: 0.9 or more)")
