#!/usr/bin/env python3
"""What octavel_add_listing() saves a build: eight C files of one static library include the
header of one random asset, made three ways, each build measured side by side in one run
(interleaved, medians) from a clean build tree, listing included:

  - octavel_add_listing() as it is by default: the bytes compiled once in a definition of
    their own, the header of declarations;
  - octavel_add_listing(... HEADER_ONLY STATIC): the bytes in the header, a copy in every file;
  - `xxd -i` in an add_custom_command: a copy in every file as well, not static, which is why
    the files form a static library: one program could not link them.

Each build on one core (-j1), as the work it costs, and with JOBS jobs, as it feels on this
machine; the CPU time of the latter (the build and all it ran) beside it. Goal: one core builds
the default at least 4 times as fast as HEADER_ONLY.

    bench/listing_build_speed.py [BUILD_DIR] [ASSET_MIB] [RUNS] [JOBS]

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
asset_mib = int(sys.argv[2]) if len(sys.argv) > 2 else 8
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
jobs = int(sys.argv[4]) if len(sys.argv) > 4 else os.cpu_count()
if not os.access(os.path.join(build_dir, "cli", "octavel-cli"), os.X_OK):
    sys.exit(f"bench: no octavel-cli in {build_dir}; build first")
if not shutil.which("xxd"):
    sys.exit("bench: xxd is missing (apt-get install xxd)")
generator = "Ninja" if shutil.which("ninja") else "Unix Makefiles"
files = 8

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(listing_build_speed LANGUAGES C)
set(WAY "" CACHE STRING "definition, header_only or xxd")
add_library(bench STATIC {sources})
if(WAY STREQUAL "definition")
    find_package(Octavel REQUIRED)
    octavel_add_listing(bench SOURCE asset.bin NAME asset)
elseif(WAY STREQUAL "header_only")
    find_package(Octavel REQUIRED)
    octavel_add_listing(bench SOURCE asset.bin NAME asset HEADER_ONLY STATIC)
else()
    add_custom_command(OUTPUT ${{CMAKE_CURRENT_BINARY_DIR}}/asset.h
        COMMAND xxd -i -n asset ${{CMAKE_CURRENT_SOURCE_DIR}}/asset.bin ${{CMAKE_CURRENT_BINARY_DIR}}/asset.h
        DEPENDS asset.bin
        VERBATIM)
    target_sources(bench PRIVATE ${{CMAKE_CURRENT_BINARY_DIR}}/asset.h)
    target_include_directories(bench PRIVATE ${{CMAKE_CURRENT_BINARY_DIR}})
endif()
"""
WAYS = {
    "definition": "definition compiled once",
    "header_only": "HEADER_ONLY STATIC",
    "xxd": "xxd -i header",
}


def run(command, **options):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **options)


def measured(command):
    """Seconds and the CPU seconds of the command and all it waited for, as `time` reports."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command} failed")
    return seconds, usage.ru_utime + usage.ru_stime


work = tempfile.mkdtemp(prefix="octavel-bench.")
try:
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", build_dir, "--prefix", prefix, "--component", "cli"])
    project = os.path.join(work, "project")
    os.mkdir(project)
    with open(os.path.join(project, "asset.bin"), "wb") as out:
        out.write(os.urandom(asset_mib * 1024 * 1024))
    sources = []
    for index in range(files):
        sources.append(f"user{index}.c")
        with open(os.path.join(project, sources[-1]), "w") as out:
            out.write(f'#include "asset.h"\n\nunsigned char byte{index}(void)\n{{\n'
                      f"    return asset[{index}];\n}}\n")
    with open(os.path.join(project, "CMakeLists.txt"), "w") as out:
        out.write(PROJECT.format(sources=" ".join(sources)))
    trees = {}
    for way in WAYS:
        trees[way] = os.path.join(work, way)
        run(["cmake", "-S", project, "-B", trees[way], "-G", generator, f"-DWAY={way}",
             f"-DCMAKE_PREFIX_PATH={prefix}"])
        # Untimed, that a broken way fails before the runs.
        run(["cmake", "--build", trees[way], "--parallel", str(jobs)])
    with open(os.path.join(trees["definition"], "CMakeCache.txt")) as cache:
        path = next(line.split("=", 1)[1].strip() for line in cache
                    if line.startswith("CMAKE_C_COMPILER:"))
    compiler = subprocess.run([path, "--version"], check=True, capture_output=True,
                              text=True).stdout.splitlines()[0]

    settings = {"one core": 1, f"{jobs} jobs": jobs}
    times = {(way, setting): [] for way in WAYS for setting in settings}
    cpu = {way: [] for way in WAYS}
    order = list(WAYS)
    for index in range(runs):
        for setting, count in settings.items():
            # Each way in another place of the order in each run.
            for way in order[index % len(order):] + order[:index % len(order)]:
                run(["cmake", "--build", trees[way], "--target", "clean"])
                # No build is slowed by the writeback of the objects of the one before.
                os.sync()
                seconds, cpu_seconds = measured(
                    ["cmake", "--build", trees[way], "--parallel", str(count)])
                times[(way, setting)].append(seconds)
                if count == jobs:
                    cpu[way].append(cpu_seconds)
finally:
    shutil.rmtree(work)

median = {key: statistics.median(values) for key, values in times.items()}
median_cpu = {way: statistics.median(values) for way, values in cpu.items()}
print(f"{files} C files include the header of one asset of {asset_mib} MiB random bytes; "
      f"{generator}, {compiler}, no build type; median of {runs} runs from a clean tree")
columns = list(settings) + [f"CPU, {jobs} jobs"]
print(f"{'':28}" + "".join(f"{column:>20}" for column in columns))
for way, title in WAYS.items():
    values = [(median[(way, setting)], median[("definition", setting)]) for setting in settings]
    values.append((median_cpu[way], median_cpu["definition"]))
    print(f"  {title:26}" + "".join(f"{value:12.2f} s {value / base:5.2f}x"
                                     for value, base in values))
print("  (x: as long as the definition compiled once)")
one_core = median[("header_only", "one core")] / median[("definition", "one core")]
print(f"  one core, the definition compiled once against HEADER_ONLY: {one_core:5.2f} times "
      f"as fast (goal: 4 or more)")
