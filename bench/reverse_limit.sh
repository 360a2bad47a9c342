#!/usr/bin/env bash
# Strict `octavel-cli --reverse` against the limit of the machine, side by side: reading the
# listing (cat LISTING >/dev/null) plus writing as many bytes as it holds (dd into a new file, or
# into /dev/null). For each size and listing form, RUNS interleaved runs of all four; medians,
# and the reverse run's speed as a share of the limit's (goal: 0.8).
#   bench/reverse_limit.sh [OCTAVEL_CLI] [RUNS] [SIZE_MIB...]
set -euo pipefail

cli=${1:-build/cli/octavel-cli}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(32 256)
for tool in dd cat cmp python3; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install coreutils diffutils python3)" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "bench: no octavel-cli at $cli; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$cli" "$work" "$runs" "${sizes[@]}" <<'PY'
import os, statistics, subprocess, sys, time

cli, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
sizes = [int(size) for size in sys.argv[4:]]
forms = {
    "8 a line": ["--bytes-per-line", "8"],
    "16 a line": [],
    "32 a line": ["--bytes-per-line", "32"],
    "--c-array": ["--c-array=data"],
    "--c-string": ["--c-string=data"],
}
source, listing = f"{work}/source.bin", f"{work}/listing.txt"
target, dd_target = f"{work}/target.bin", f"{work}/dd.bin"

def seconds(command, new_file=None):
    if new_file is not None:
        # Each run starts with no dirty pages, so none is slowed by another's writeback.
        for name in (target, dd_target):
            if os.path.exists(name):
                os.remove(name)
        os.sync()
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start

def dd(size, into):
    return ["dd", "if=/dev/zero", f"of={into}", "bs=1M", f"count={size}", "iflag=count_bytes",
            "status=none"]

print(f"median of {runs} interleaved runs; share: the limit's time over the reverse run's")
print(f"{'bytes':>8} {'form':>10} {'listing':>10}  {'into a new file':^27}  {'into /dev/null':^27}")
print(f"{'':30}{'limit   reverse  share':>27}  {'limit   reverse  share':>27}")
for size_mib in sizes:
    size = size_mib * 1048576
    with open(source, "wb") as out:
        out.write(os.urandom(size))
    for name, options in forms.items():
        subprocess.run([cli, "-q", *options, source, listing], check=True)
        reverse = [cli, "-q", "--reverse", *options, listing]
        # Each reads back the bytes, or the figures would mean nothing.
        subprocess.run([*reverse, target], check=True)
        if subprocess.run(["cmp", "-s", source, target]).returncode != 0:
            sys.exit(f"bench: {name}: the bytes read back differ")
        times = {key: [] for key in ("cat", "dd file", "reverse file", "dd null", "reverse null")}
        for _ in range(runs):
            # The listing in the page cache for all of the round, whatever else ran meanwhile.
            seconds(["cat", listing])
            times["cat"].append(seconds(["cat", listing]))
            times["dd file"].append(seconds(dd(size, dd_target), new_file=True))
            times["reverse file"].append(seconds([*reverse, target], new_file=True))
            times["dd null"].append(seconds(dd(size, "/dev/null")))
            times["reverse null"].append(seconds([*reverse, "/dev/null"]))
        line = f"{size_mib:4} MiB {name:>10} {os.path.getsize(listing) / 1048576:6.0f} MiB"
        for sink in ("file", "null"):
            # The limit of each run is its cat and its dd, taken together.
            limit = statistics.median(map(sum, zip(times["cat"], times[f"dd {sink}"])))
            ours = statistics.median(times[f"reverse {sink}"])
            line += f"  {limit:7.3f} s {ours:7.3f} s {limit / ours:5.2f}"
        print(line, flush=True)
        os.remove(listing)
PY
