#!/usr/bin/env python3
"""Assets of any size through octavel_add_listing(), every form side by side in one run
(interleaved, medians), each build of a small C program from a clean build tree, listing
included; its time, and its peak memory, which is the compiler's, the assembler's or the
linker's: wait4 reports the largest process of the build, as /usr/bin/time -v does. With
Ninja, the link's own time too, from .ninja_log: the same in every form, and the linker's.

  - an 8 MiB and a 64 MiB random asset, in FORM string, asm and incbin, and FORM array at the
    sizes ARRAY_MIB (8 unless given: at 64 MiB it takes gcc many gigabytes). Goals at 64 MiB:
    FORM incbin at least 10 times as fast as FORM string, in at most twice the asset's size of
    memory; FORM asm faster than FORM string, in at most a tenth of its memory;
  - a 1 GiB sparse asset in FORM incbin: goal within two minutes and 3 GB;
  - writing the --asm listing of a 256 MiB random source against the --c-array one, each with
    its own default lines, into a new file and into /dev/null, at least 11 runs: goal at least
    as fast.

    bench/assembler_build_speed.py [BUILD_DIR] [RUNS] [ARRAY_MIB...]

BUILD_DIR is a configured and built Octavel (default build), whose CMake package is installed
into a temporary prefix first; CC chooses the compiler.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
array_sizes = [int(size) for size in sys.argv[3:]] or [8]
# A write takes well under a second, where the page cache of a shared machine is noisy.
write_runs = max(runs, 11)
cli = os.path.join(build_dir, "cli", "octavel-cli")
if not os.access(cli, os.X_OK):
    sys.exit(f"bench: no octavel-cli in {build_dir}; build first")
generator = "Ninja" if shutil.which("ninja") else "Unix Makefiles"
MIB = 1024 * 1024
sizes = [8, 64]
forms = ["array", "string", "asm", "incbin"]

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(assembler_build_speed LANGUAGES C)
set(FORM "" CACHE STRING "array, string, asm or incbin")
find_package(Octavel REQUIRED)
add_executable(bench main.c)
octavel_add_listing(bench SOURCE asset.bin NAME asset FORM ${FORM})
"""
MAIN = """#include "asset.h"
#include <stdio.h>
int main(void)
{
    return printf("%llu %u\\n", (unsigned long long)asset_len, asset[asset_len / 2]) > 0 ? 0 : 1;
}
"""


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def link_seconds(tree):
    """How long the last build's link of the program took, or None without Ninja's log."""
    log = os.path.join(tree, ".ninja_log")
    if not os.path.exists(log):
        return None
    with open(log) as lines:
        edges = [line.split("\t") for line in lines if not line.startswith("#")]
    start, end = next((int(e[0]), int(e[1])) for e in reversed(edges) if e[3] == "bench")
    return (end - start) / 1000


def measured(command):
    """Seconds and peak resident memory in bytes of a command and all it ran."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command} failed")
    return seconds, usage.ru_maxrss * 1024


work = tempfile.mkdtemp(prefix="octavel-bench.")
try:
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", build_dir, "--prefix", prefix, "--component", "cli"])

    def project(name, write_asset, form):
        """A configured and built tree of the program with its asset in that form."""
        folder = os.path.join(work, name)
        os.makedirs(folder)
        write_asset(os.path.join(folder, "asset.bin"))
        with open(os.path.join(folder, "CMakeLists.txt"), "w") as out:
            out.write(PROJECT)
        with open(os.path.join(folder, "main.c"), "w") as out:
            out.write(MAIN)
        tree = os.path.join(folder, "build")
        run(["cmake", "-S", folder, "-B", tree, "-G", generator, f"-DFORM={form}",
             f"-DCMAKE_PREFIX_PATH={prefix}"])
        # Untimed, so that a broken form fails before the runs.
        run(["cmake", "--build", tree])
        return tree

    def random_asset(size):
        def write(path):
            with open(path, "wb") as out:
                for _ in range(size // MIB):
                    out.write(os.urandom(MIB))
        return write

    def sparse_asset(size):
        def write(path):
            with open(path, "wb") as out:
                out.truncate(size)
        return write

    trees = {}
    for size in sizes:
        for form in forms:
            if form != "array" or size in array_sizes:
                trees[(size, form)] = project(f"{form}-{size}", random_asset(size * MIB), form)
    trees[(1024, "incbin")] = project("incbin-1024", sparse_asset(1024 * MIB), "incbin")

    results = {key: [] for key in trees}
    order = list(trees)
    for index in range(runs):
        # Each build in another place of the order in each run.
        for key in order[index % len(order):] + order[:index % len(order)]:
            run(["cmake", "--build", trees[key], "--target", "clean"])
            # No build is slowed by the writeback of the one before.
            os.sync()
            seconds, peak = measured(["cmake", "--build", trees[key]])
            results[key].append((seconds, peak, link_seconds(trees[key])))

    source = os.path.join(work, "source.bin")
    random_asset(256 * MIB)(source)
    target = os.path.join(work, "listing.txt")
    listings = {"--c-array": [], "--asm": []}
    written = {(form, sink): [] for form in listings for sink in ("file", "/dev/null")}
    for index in range(write_runs):
        # Each in another place of the order in each run.
        for form, sink in list(written)[index % 4:] + list(written)[:index % 4]:
            if os.path.exists(target):
                os.unlink(target)
            os.sync()
            command = [cli, "--quiet", f"{form}=data", source,
                       target if sink == "file" else os.devnull]
            written[(form, sink)].append(measured(command)[0])
    compiler = subprocess.run([os.environ.get("CC", "cc"), "--version"], check=True,
                              capture_output=True, text=True).stdout.splitlines()[0]
finally:
    shutil.rmtree(work)

seconds = {key: statistics.median(r[0] for r in values) for key, values in results.items()}
memory = {key: statistics.median(r[1] for r in values) for key, values in results.items()}
linked = {key: statistics.median(r[2] for r in values) for key, values in results.items()
          if all(r[2] is not None for r in values)}
# The build but its link, which is the same in every form.
unlinked = {key: seconds[key] - link for key, link in linked.items()}
print(f"a C program of one asset, built from a clean tree; {generator}, {compiler}; "
      f"median of {runs} runs")
for size in sizes + [1024]:
    kind = "sparse" if size == 1024 else "random"
    print(f"  {size} MiB {kind}:")
    for form in forms:
        key = (size, form)
        if key in seconds:
            link = f"  link {linked[key]:6.2f} s, the rest {unlinked[key]:6.2f} s" if key in linked else ""
            print(f"    FORM {form:7} {seconds[key]:8.2f} s {memory[key] / MIB:8.0f} MiB peak "
                  f"{memory[key] / (size * MIB):6.2f} x the asset{link}")


def ratio(times, fast, slow=(64, "string")):
    return f"{times[slow] / times[fast]:6.2f}"


rest = f", {ratio(unlinked, (64, 'incbin'))} but the link" if unlinked else ""
print(f"  64 MiB, FORM incbin: {ratio(seconds, (64, 'incbin'))} times as fast as FORM string"
      f"{rest} (goal: 10 or more), {memory[(64, 'incbin')] / (64 * MIB):5.2f} x the asset's "
      f"size of memory (goal: 2 or less)")
rest = f", {ratio(unlinked, (64, 'asm'))} but the link" if unlinked else ""
print(f"  64 MiB, FORM asm: {ratio(seconds, (64, 'asm'))} times as fast as FORM string{rest} "
      f"(goal: more than 1), {memory[(64, 'asm')] / memory[(64, 'string')]:5.3f} of its "
      f"memory (goal: 0.1 or less)")
print(f"  1 GiB sparse, FORM incbin: {seconds[(1024, 'incbin')]:6.1f} s (goal: 120 or less), "
      f"{memory[(1024, 'incbin')] / 1e9:5.2f} GB (goal: 3 or less)")

write = {key: statistics.median(values) for key, values in written.items()}
print(f"writing the listing of a 256 MiB source, each form's own lines, median of "
      f"{write_runs} runs:")
for sink in ("file", "/dev/null"):
    for form in listings:
        print(f"  {form:10} into {sink:9} {write[(form, sink)]:7.3f} s "
              f"{256 / write[(form, sink)]:8.1f} input MiB/s")
    print(f"  --asm / --c-array speed into {sink}: "
          f"{write[('--c-array', sink)] / write[('--asm', sink)]:5.2f} (goal: 1.0 or more)")
