#!/usr/bin/env python3
"""The declaration as string literals (--c-string) against the list of values (--c-array), both
measured side by side in one run (interleaved, medians):

  - compiling the declaration of a random asset with `gcc -c -O0`: time and peak memory (goal:
    the string literals at least 10 times as fast, in a fraction of the memory);
  - writing the declaration of a large random source into a new file (goal: the string
    literals no slower).

    bench/c_string_speed.py [OCTAVEL_CLI] [ASSET_MIB] [COMPILE_RUNS] [SOURCE_MIB] [WRITE_RUNS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

cli = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/cli/octavel-cli")
asset_mib = int(sys.argv[2]) if len(sys.argv) > 2 else 8
compile_runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
source_mib = int(sys.argv[4]) if len(sys.argv) > 4 else 256
write_runs = int(sys.argv[5]) if len(sys.argv) > 5 else 5
if not os.access(cli, os.X_OK):
    sys.exit(f"bench: no octavel-cli at {cli}; build first")
if not shutil.which("gcc"):
    sys.exit("bench: gcc is missing (apt-get install gcc)")
forms = {"--c-array": "list of values", "--c-string": "string literals"}


def measured(command):
    """Seconds and peak resident memory in bytes of a command, its child processes included:
    wait4 reports the largest of them, as `time -v` does."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError(f"{command} failed with {child.returncode}")
    return seconds, usage.ru_maxrss * 1024


work = tempfile.mkdtemp(prefix="octavel-bench.")
try:
    asset = os.path.join(work, "asset.bin")
    with open(asset, "wb") as out:
        out.write(os.urandom(asset_mib * 1024 * 1024))
    units = {}
    for form in forms:
        folder = os.path.join(work, form.lstrip("-"))
        os.mkdir(folder)
        subprocess.run([cli, "--quiet", f"{form}=asset", "--line-end=lf", asset,
                        os.path.join(folder, "asset.h")], check=True)
        units[form] = os.path.join(folder, "asset.c")
        with open(units[form], "w") as out:
            out.write('#include "asset.h"\n')

    compiled = {form: [] for form in forms}
    for _ in range(compile_runs):
        for form, unit in units.items():
            compiled[form].append(measured(["gcc", "-std=c11", "-Wall", "-Wextra", "-pedantic",
                                            "-Werror", "-c", "-O0", unit, "-o", os.devnull]))

    source = os.path.join(work, "source.bin")
    with open(source, "wb") as out:
        for _ in range(source_mib):
            out.write(os.urandom(1024 * 1024))
    target = os.path.join(work, "target.h")
    written = {form: [] for form in forms}
    for _ in range(write_runs):
        for form in forms:
            if os.path.exists(target):
                os.unlink(target)
            # No run is slowed by the writeback of the one before.
            os.sync()
            written[form].append(measured([cli, "--quiet", f"{form}=data", source, target])[0])
finally:
    shutil.rmtree(work)

seconds = {form: statistics.median(t for t, _ in runs) for form, runs in compiled.items()}
memory = {form: statistics.median(m for _, m in runs) for form, runs in compiled.items()}
print(f"gcc -c -O0 of a {asset_mib} MiB asset's declaration, median of {compile_runs} runs:")
for form, name in forms.items():
    print(f"  {form:10} {name:16} {seconds[form]:7.2f} s  {memory[form] / 1048576:7.0f} MiB peak")
print(f"  string literals / list of values: {seconds['--c-array'] / seconds['--c-string']:5.1f} "
      f"times as fast (goal: 10), "
      f"{memory['--c-string'] / memory['--c-array']:5.2f} of the memory")

write = {form: statistics.median(runs) for form, runs in written.items()}
print(f"writing the declaration of a {source_mib} MiB source, median of {write_runs} runs:")
for form, name in forms.items():
    print(f"  {form:10} {name:16} {write[form]:7.3f} s  {source_mib / write[form]:7.1f} input MiB/s")
print(f"  string literals / list of values speed: {write['--c-array'] / write['--c-string']:5.2f} "
      f"(goal: 1.0 or more)")
