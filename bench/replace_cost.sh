#!/usr/bin/env bash
# What putting the listing on the disk before it replaces an existing target costs: octavel-cli
# making a new target against replacing an empty one and one that holds data, for a 1 KiB and a
# large source, interleaved, medians, printed as ratios.
#   bench/replace_cost.sh [OCTAVEL_CLI] [LARGE_MIB] [LARGE_RUNS] [SMALL_RUNS]
set -euo pipefail

cli=${1:-build/cli/octavel-cli}
large_mib=${2:-256}
large_runs=${3:-5}
small_runs=${4:-201}
command -v python3 >/dev/null || { echo "bench: python3 is missing (apt-get install python3)" >&2; exit 1; }
[ -x "$cli" ] || { echo "bench: no octavel-cli at $cli; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c 1024 /dev/urandom >"$work/small.bin"
head -c $((large_mib * 1024 * 1024)) /dev/urandom >"$work/large.bin"

python3 - "$cli" "$work" "$large_mib" "$large_runs" "$small_runs" <<'PY'
import os, statistics, subprocess, sys, time
cli, work, large_mib, large_runs, small_runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
target = os.path.join(work, "target.txt")

OLD_TARGETS = {"new": None, "empty": "", "with data": "old"}

def timed(source, old_content):
    # Untimed: the target exists or not, and no dirty pages of an earlier run slow this one.
    if old_content is not None:
        with open(target, "w") as old:
            old.write(old_content)
    elif os.path.exists(target):
        os.unlink(target)
    os.sync()
    start = time.perf_counter()
    subprocess.run([cli, source, target], check=True)
    return time.perf_counter() - start

print(f"octavel-cli, new target against replacing an empty one and one with data (median, interleaved)")
for name, runs in (("1 KiB", small_runs), (f"{large_mib} MiB", large_runs)):
    source = os.path.join(work, "small.bin" if name == "1 KiB" else "large.bin")
    times = {kind: [] for kind in OLD_TARGETS}
    for _ in range(runs):
        for kind, content in OLD_TARGETS.items():
            times[kind].append(timed(source, content))
    medians = {kind: statistics.median(values) for kind, values in times.items()}
    new = medians["new"]
    print(f"  {name:>8} source ({runs} runs each): new {new * 1000:8.2f} ms;"
          f" replacing an empty one {medians['empty'] * 1000:8.2f} ms ({medians['empty'] / new:5.2f} of new);"
          f" one with data {medians['with data'] * 1000:8.2f} ms ({medians['with data'] / new:5.2f} of new)")
PY
