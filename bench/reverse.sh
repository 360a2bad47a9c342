#!/usr/bin/env bash
# Reading a listing back: `octavel-cli --reverse` (strict, --lenient, and --lenient on the output
# of `xxd -i` and of `xxd -p`) beside `xxd -r -p` on that plain hex of the same random bytes,
# interleaved, median of RUNS runs each, all writing to /dev/null so that only the reading is
# measured; then peak resident memory at two sizes, strict and lenient.
# bench/reverse_limit.sh measures strict reading against the machine's limit.
#   bench/reverse.sh [OCTAVEL_CLI] [SIZE_MIB] [RUNS]
set -euo pipefail

cli=${1:-build/cli/octavel-cli}
size_mib=${2:-64}
runs=${3:-5}
for tool in xxd python3; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install xxd python3)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
[ -x "$cli" ] || { echo "bench: no octavel-cli at $cli; build first" >&2; exit 1; }
((size_mib >= 32)) || { echo "bench: the source needs 32 MiB or more" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$work/source.bin"
"$cli" "$work/source.bin" "$work/listing.txt"
xxd -p "$work/source.bin" >"$work/plain.hex"
xxd -i "$work/source.bin" >"$work/include.h"
head -c 1048576 "$work/source.bin" >"$work/small.bin"
"$cli" "$work/small.bin" "$work/small.txt"

# Each reads back the same bytes, or the figures would mean nothing.
"$cli" --reverse "$work/listing.txt" - | cmp -s - "$work/source.bin"
"$cli" --reverse --lenient "$work/listing.txt" - | cmp -s - "$work/source.bin"
"$cli" --reverse --lenient "$work/include.h" - | cmp -s - "$work/source.bin"
"$cli" --reverse --lenient "$work/plain.hex" - | cmp -s - "$work/source.bin"
xxd -r -p "$work/plain.hex" | cmp -s - "$work/source.bin"

seconds() { # command... -> elapsed seconds on stdout
    python3 -c 'import subprocess, sys, time
start = time.perf_counter()
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(time.perf_counter() - start)' "$@"
}

declare -A times=([strict]="" [lenient]="" [include]="" [plain]="" [xxd]="")
for ((run = 1; run <= runs; run++)); do
    times[strict]+="$(seconds "$cli" --reverse "$work/listing.txt" -) "
    times[lenient]+="$(seconds "$cli" --reverse --lenient "$work/listing.txt" -) "
    times[include]+="$(seconds "$cli" --reverse --lenient "$work/include.h" -) "
    times[plain]+="$(seconds "$cli" --reverse --lenient "$work/plain.hex" -) "
    times[xxd]+="$(seconds xxd -r -p "$work/plain.hex") "
done

peak_mib() { # listing [option] -> peak resident memory of octavel-cli reading it back, in MiB
    /usr/bin/time -f %M "$cli" --reverse ${2:+"$2"} "$1" /dev/null 2>&1 >/dev/null | awk '{ printf "%.1f", $1 / 1024 }'
}

python3 - "$size_mib" "$(stat -c %s "$work/listing.txt")" "${times[strict]}" "${times[lenient]}" "${times[include]}" "${times[plain]}" "${times[xxd]}" <<'PY'
import statistics, sys
size_mib, listing = float(sys.argv[1]), int(sys.argv[2])
names = ("--reverse", "--lenient", "xxd -i out", "xxd -p out", "xxd -r -p")
median = {name: statistics.median(map(float, text.split())) for name, text in zip(names, sys.argv[3:8])}
print(f"bytes {size_mib:.0f} MiB, listing {listing / 1048576:.0f} MiB, median of {len(sys.argv[3].split())} runs")
for name, seconds in median.items():
    print(f"  {name:10} {seconds:7.3f} s  {size_mib / seconds:8.1f} MiB/s of bytes out")
print(f"  --reverse / xxd -r -p: {median['xxd -r -p'] / median['--reverse']:6.1f} times as fast (goal: 10)")
print(f"  --lenient / xxd -r -p: {median['xxd -r -p'] / median['--lenient']:6.1f} times as fast")
print(f"  --lenient on xxd -i output / xxd -r -p: {median['xxd -r -p'] / median['xxd -i out']:6.1f} times as fast (goal: 5)")
print(f"  --lenient on xxd -p output / xxd -r -p: {median['xxd -r -p'] / median['xxd -p out']:6.1f} times as fast (goal: 5)")
PY
echo "peak resident memory: listing of 1 MiB $(peak_mib "$work/small.txt") MiB," \
    "of $size_mib MiB $(peak_mib "$work/listing.txt") MiB, --lenient on xxd -i output" \
    "$(peak_mib "$work/include.h" --lenient) MiB (goal: under 16 MiB at any size;" \
    "a long listing takes blocks for the threads that read it)"
