#!/usr/bin/env bash
# Lists the same source at several widths of line, interleaved, median of RUNS runs each, and
# compares each width with 16 a line: any width should list at least 0.9 as fast. Into a file,
# and into /dev/null, where formatting alone counts.
#   bench/widths.sh [OCTAVEL_CLI] [SIZE_MIB] [RUNS] [WIDTH...]
set -euo pipefail

cli=${1:-build/cli/octavel-cli}
size_mib=${2:-64}
runs=${3:-5}
shift $(($# < 3 ? $# : 3))
widths=("$@")
[ ${#widths[@]} -gt 0 ] || widths=(1 12 16 100 4096)
command -v python3 >/dev/null || { echo "bench: python3 is missing (apt-get install python3)" >&2; exit 1; }
[ -x "$cli" ] || { echo "bench: no octavel-cli at $cli; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$work/source.bin"

seconds() { # command... -> elapsed seconds on stdout
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    python3 -c "print($end - $start)"
}
to_file() { "$cli" -q --bytes-per-line "$1" "$work/source.bin" "$work/listing.txt"; }
to_null() { "$cli" -q --bytes-per-line "$1" "$work/source.bin" - >/dev/null; }

declare -A times=() sizes=()
for width in "${widths[@]}"; do
    to_file "$width"
    sizes[$width]=$(stat -c %s "$work/listing.txt")
done
for ((run = 1; run <= runs; run++)); do
    for width in "${widths[@]}"; do
        for sink in file null; do
            # Each run starts with no dirty pages, so none is slowed by another's writeback.
            rm -f "$work/listing.txt"
            sync
            times[$sink.$width]+="$(seconds "to_$sink" "$width") "
        done
    done
done

arguments=()
for width in "${widths[@]}"; do
    arguments+=("$width" "${sizes[$width]}" "${times[file.$width]}" "${times[null.$width]}")
done
python3 - "$size_mib" "$runs" "${arguments[@]}" <<'PY'
import statistics, sys
size_mib, runs = float(sys.argv[1]), int(sys.argv[2])
rows = sys.argv[3:]
results = {}
for i in range(0, len(rows), 4):
    width, listing = int(rows[i]), int(rows[i + 1])
    file, null = (statistics.median(map(float, text.split())) for text in rows[i + 2:i + 4])
    results[width] = (listing, file, null)
print(f"source {size_mib:.0f} MiB, median of {runs} runs; ratios are speeds against 16 a line,"
      " of source bytes (and of listing bytes)")
print(f"{'width':>6} {'listing':>9} {'into a file':>30} {'into /dev/null':>30}")
base = results.get(16)
for width, (listing, file, null) in results.items():
    line = f"{width:6} {listing / 1048576:6.0f} MiB"
    for column, seconds in ((1, file), (2, null)):
        speed = size_mib / seconds
        line += f"  {seconds:6.3f} s {speed:7.0f} MiB/s"
        if base:
            ratio = base[column] / seconds
            line += f" {ratio:5.2f} ({ratio * listing / base[0]:4.2f})"
    print(line)
PY
