#!/usr/bin/env bash
# Lists the same source at several widths of line, interleaved, median of RUNS runs each, and
# compares each width with 16 a line: any width should list at least 0.9 as fast. Into a file,
# and into /dev/null, where formatting alone counts. Into a file, each width is also held against
# the page cache's limit, dd writing as many bytes as its listing has: a longer listing (width 1
# writes 7 bytes for each source byte, 16 a line about 5.1) is written that much longer.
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
to_dd() {
    # As bench/throughput.sh writes it: 256 KiB blocks, and the remainder for the exact size.
    dd if=/dev/zero of="$work/listing.txt" bs=256K count=$((sizes[$1] / 262144)) status=none
    head -c $((sizes[$1] % 262144)) /dev/zero >>"$work/listing.txt"
}

declare -A times=() sizes=()
for width in "${widths[@]}"; do
    to_file "$width"
    sizes[$width]=$(stat -c %s "$work/listing.txt")
done
for ((run = 1; run <= runs; run++)); do
    for width in "${widths[@]}"; do
        for sink in file null dd; do
            # Each run starts with no dirty pages, so none is slowed by another's writeback.
            rm -f "$work/listing.txt"
            sync
            times[$sink.$width]+="$(seconds "to_$sink" "$width") "
        done
    done
done

arguments=()
for width in "${widths[@]}"; do
    arguments+=("$width" "${sizes[$width]}" "${times[file.$width]}" "${times[null.$width]}"
        "${times[dd.$width]}")
done
python3 - "$size_mib" "$runs" "${arguments[@]}" <<'PY'
import statistics, sys
size_mib, runs = float(sys.argv[1]), int(sys.argv[2])
rows = sys.argv[3:]
results = {}
for i in range(0, len(rows), 5):
    width, listing = int(rows[i]), int(rows[i + 1])
    file, null, dd = (statistics.median(map(float, text.split())) for text in rows[i + 2:i + 5])
    results[width] = (listing, file, null, dd)
print(f"source {size_mib:.0f} MiB, median of {runs} runs; ratios are speeds against 16 a line,"
      " of source bytes (and of listing bytes)")
print("dd limit: dd writing as many bytes as the listing into a new file, the share of its speed"
      " that the listing into a file\nreached, and its ratio against 16 a line's: what a width"
      " reaches into a file where writing alone counts")
print(f"{'width':>6} {'listing':>9} {'into a file':>30} {'into /dev/null':>30} {'dd limit':>33}")
base = results.get(16)
for width, (listing, file, null, dd) in results.items():
    line = f"{width:6} {listing / 1048576:6.0f} MiB"
    for column, seconds in ((1, file), (2, null)):
        speed = size_mib / seconds
        line += f"  {seconds:6.3f} s {speed:7.0f} MiB/s"
        if base:
            ratio = base[column] / seconds
            line += f" {ratio:5.2f} ({ratio * listing / base[0]:4.2f})"
    line += f"  {dd:6.3f} s {listing / 1048576 / dd:7.0f} MiB/s {dd / file:5.2f}"
    if base:
        line += f" {base[3] / dd:5.2f}"
    print(line)
PY
