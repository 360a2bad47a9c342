#!/usr/bin/env python3
"""What octavel_add_resources() costs a build: FILES files of 4 KiB random bytes in ten folders,
configured and built two ways, side by side in one run (interleaved, medians), each from a new
build tree:

  - octavel_add_resources(): each file's bytes a definition of its own (--c-string), and a
    table of paths, arrays and sizes with a lookup;
  - `xxd -i` in an add_custom_command for each file, into a header of its own, all included by
    one source: the usual loop.

Then, on the built trees, one file's bytes changed (its size kept), and its size changed: what a
rebuild costs against the first build. Last, in a Release build of the bundle, what the table
costs for each file: written by octavel-cli, compiled, held in the program, and looked up.
Goals: the bundle configures and builds no slower than the xxd -i loop, and a rebuild after one
change is at least 20 times as fast as the first build.

    bench/resources_build_speed.py [BUILD_DIR] [FILES] [RUNS] [JOBS]

BUILD_DIR is a configured and built Octavel (default build), whose octavel-cli and CMake package
are installed into a temporary prefix first; CC chooses the compiler, and LDFLAGS the linker
(LDFLAGS=-fuse-ld=gold): a rebuild after one change is mostly the link of every file's object.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
file_count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
jobs = int(sys.argv[4]) if len(sys.argv) > 4 else min(os.cpu_count(), 8)
if not os.access(os.path.join(build_dir, "cli", "octavel-cli"), os.X_OK):
    sys.exit(f"bench: no octavel-cli in {build_dir}; build first")
if not shutil.which("xxd"):
    sys.exit("bench: xxd is missing (apt-get install xxd)")
generator = "Ninja" if shutil.which("ninja") else "Unix Makefiles"
file_size = 4096

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(resources_build_speed LANGUAGES C)
set(WAY "" CACHE STRING "resources or xxd")
file(GLOB_RECURSE assets LIST_DIRECTORIES false "${CMAKE_CURRENT_SOURCE_DIR}/assets/*")
if(WAY STREQUAL "resources")
    find_package(Octavel REQUIRED)
    add_executable(bench lookup.c)
    octavel_add_resources(bench NAME assets BASE assets FILES ${assets})
else()
    set(headers "")
    set(included "")
    set(index 0)
    foreach(asset IN LISTS assets)
        set(header "${CMAKE_CURRENT_BINARY_DIR}/xxd/asset_${index}.h")
        add_custom_command(OUTPUT "${header}"
            COMMAND xxd -i -n asset_${index} "${asset}" "${header}"
            DEPENDS "${asset}"
            VERBATIM)
        list(APPEND headers "${header}")
        string(APPEND included "#include \\"asset_${index}.h\\"\\n")
        math(EXPR index "${index} + 1")
    endforeach()
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/xxd")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/assets.c" "${included}")
    add_executable(bench main.c "${CMAKE_CURRENT_BINARY_DIR}/assets.c" ${headers})
    target_include_directories(bench PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/xxd")
endif()
"""

# Every path found ROUNDS times: nanoseconds a lookup, and a sum that keeps the work.
LOOKUP = r"""#include "assets.h"
#include <stdio.h>
#include <time.h>
int main(void)
{
    const unsigned long long rounds = 200;
    unsigned long long round, index, total = 0;
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (round = 0; round < rounds; ++round) {
        for (index = 0; index < assets_count; ++index) {
            total += assets_find(assets_resources[index].path)->size;
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    printf("%.1f %llu\n", ((end.tv_sec - start.tv_sec) * 1e9 + (end.tv_nsec - start.tv_nsec)) /
                              (double)(rounds * assets_count), total);
    return 0;
}
"""

WAYS = {"resources": "octavel_add_resources()", "xxd": "xxd -i loop"}
STEPS = {"first": "configure and build", "bytes": "one file's bytes changed",
         "size": "one file's size changed"}


def run(command, **options):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **options)


def measured(command):
    """Seconds and the CPU seconds of the command and all it waited for, as `time` reports."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command} failed")
    return elapsed, usage.ru_utime + usage.ru_stime


def seconds(command):
    return measured(command)[0]


work = tempfile.mkdtemp(prefix="octavel-bench.")
try:
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", build_dir, "--prefix", prefix, "--component", "cli"])
    project = os.path.join(work, "project")
    for index in range(file_count):
        folder = os.path.join(project, "assets", f"folder{index % 10}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"file{index}.bin"), "wb") as out:
            out.write(os.urandom(file_size))
    changed = os.path.join(project, "assets", "folder3", "file3.bin")
    with open(os.path.join(project, "CMakeLists.txt"), "w") as out:
        out.write(PROJECT)
    with open(os.path.join(project, "lookup.c"), "w") as out:
        out.write(LOOKUP)
    with open(os.path.join(project, "main.c"), "w") as out:
        out.write("int main(void)\n{\n    return 0;\n}\n")
    trees = {way: os.path.join(work, way) for way in WAYS}

    times = {(way, step): [] for way in WAYS for step in STEPS}
    cpu = {way: [] for way in WAYS}
    order = list(WAYS)
    for index in range(runs):
        for way in order[index % len(order):] + order[:index % len(order)]:
            shutil.rmtree(trees[way], ignore_errors=True)
            # No build is slowed by the writeback of the one before.
            os.sync()
            configured = measured(["cmake", "-S", project, "-B", trees[way], "-G", generator,
                                   f"-DWAY={way}", f"-DCMAKE_PREFIX_PATH={prefix}"])
            built = measured(["cmake", "--build", trees[way], "--parallel", str(jobs)])
            times[(way, "first")].append(configured[0] + built[0])
            cpu[way].append(configured[1] + built[1])
            with open(changed, "r+b") as out:
                out.write(os.urandom(file_size))
            times[(way, "bytes")].append(
                seconds(["cmake", "--build", trees[way], "--parallel", str(jobs)]))
            with open(changed, "ab") as out:
                out.write(b"more")
            times[(way, "size")].append(
                seconds(["cmake", "--build", trees[way], "--parallel", str(jobs)]))
            with open(changed, "r+b") as out:
                out.truncate(file_size)

    # The table's own cost, in a Release build of the bundle.
    tree = trees["resources"]
    run(["cmake", "-S", project, "-B", tree, "-DCMAKE_BUILD_TYPE=Release"])
    run(["cmake", "--build", tree, "--parallel", str(jobs)])
    folder = os.path.join(tree, "octavel_resources", "bench")
    table = os.path.join(folder, "assets_table.c")
    written = statistics.median(seconds(
        [os.path.join(prefix, "bin", "octavel-cli"), "--quiet", "--resources=assets",
         "--base", os.path.join(project, "assets"), "--line-end=lf",
         "--files-from", os.path.join(folder, "assets.files"), os.path.join(work, "table.c")])
        for _ in range(5))
    with open(os.path.join(tree, "CMakeCache.txt")) as cache:
        compiler = next(line.split("=", 1)[1].strip() for line in cache
                        if line.startswith("CMAKE_C_COMPILER:"))
    table_object = os.path.join(work, "table.o")
    compiled = statistics.median(seconds([compiler, "-O2", "-c", table, "-o", table_object])
                                 for _ in range(5))
    held = int(subprocess.run(["size", table_object], check=True, capture_output=True,
                              text=True).stdout.splitlines()[1].split()[3])
    lookup = float(subprocess.run([os.path.join(tree, "bench")], check=True,
                                  capture_output=True, text=True).stdout.split()[0])
    version = subprocess.run([compiler, "--version"], check=True, capture_output=True,
                             text=True).stdout.splitlines()[0]
finally:
    shutil.rmtree(work)

median = {key: statistics.median(values) for key, values in times.items()}
print(f"{file_count} files of {file_size} bytes in 10 folders; {generator}, {jobs} jobs, "
      f"{version}, no build type; median of {runs} runs")
print(f"{'':28}" + "".join(f"{title:>28}" for title in STEPS.values()))
for way, title in WAYS.items():
    print(f"  {title:26}" + "".join(
        f"{median[(way, step)]:10.3f} s {median[(way, step)] / median[('resources', step)]:6.2f}x"
        f" {'':8}" for step in STEPS))
print("  (x: as long as octavel_add_resources())")
print("  CPU time of the first build: " + ", ".join(
    f"{title} {statistics.median(cpu[way]):.1f} s" for way, title in WAYS.items()))
first = median[("xxd", "first")] / median[("resources", "first")]
print(f"  the bundle's first build against the xxd -i loop: {first:5.2f} times as fast "
      f"(goal: 1 or more)")
for step in ("bytes", "size"):
    ratio = median[("resources", "first")] / median[("resources", step)]
    print(f"  the bundle rebuilt, {STEPS[step]}: {ratio:5.1f} times as fast as its first build "
          f"(goal: 20 or more)")
print(f"  the table, for each file: written in {written / file_count * 1e6:.1f} us, compiled "
      f"in {compiled / file_count * 1e6:.1f} us (-O2), {held / file_count:.1f} bytes in the "
      f"program, found in {lookup:.0f} ns")
