#!/usr/bin/env bash
# Compares octavel-cli with `xxd -i` and with the machine's page-cache write limit (dd writing
# as many bytes as the listing has), interleaved, median of RUNS runs each.
#   bench/throughput.sh [OCTAVEL_CLI] [SIZE_MIB] [RUNS]
set -euo pipefail

cli=${1:-build/cli/octavel-cli}
size_mib=${2:-256}
runs=${3:-5}
for tool in xxd dd python3; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install xxd coreutils python3)" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "bench: no octavel-cli at $cli; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$work/source.bin"
"$cli" "$work/source.bin" "$work/listing.txt"
listing_bytes=$(stat -c %s "$work/listing.txt")
rm -f "$work/listing.txt"

seconds() { # command... -> elapsed seconds on stdout
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l 2>/dev/null || python3 -c "print($end - $start)"
}
run_octavel() { "$cli" "$work/source.bin" "$work/listing.txt"; }
run_xxd() { xxd -i "$work/source.bin" >"$work/xxd.txt"; }
run_dd() {
    # 256 KiB blocks wrote fastest here; the remainder makes the size exact.
    dd if=/dev/zero of="$work/dd.txt" bs=256K count=$((listing_bytes / 262144)) status=none
    head -c $((listing_bytes % 262144)) /dev/zero >>"$work/dd.txt"
}

declare -A times=([octavel]="" [xxd]="" [dd]="")
for ((run = 1; run <= runs; run++)); do
    for name in octavel xxd dd; do
        # Each run starts with no dirty pages, so none is slowed by another's writeback.
        rm -f "$work"/*.txt
        sync
        times[$name]+="$(seconds "run_$name") "
    done
done

python3 - "$size_mib" "$listing_bytes" "${times[octavel]}" "${times[xxd]}" "${times[dd]}" <<'PY'
import statistics, sys
size_mib, listing = float(sys.argv[1]), int(sys.argv[2])
median = {name: statistics.median(map(float, text.split()))
          for name, text in zip(("octavel-cli", "xxd -i", "dd limit"), sys.argv[3:6])}
print(f"source {size_mib:.0f} MiB, listing {listing / 1048576:.0f} MiB, median of {len(sys.argv[3].split())} runs")
for name, seconds in median.items():
    print(f"  {name:12} {seconds:7.3f} s  {size_mib / seconds:9.1f} input MiB/s")
print(f"  octavel-cli / xxd -i:   {median['xxd -i'] / median['octavel-cli']:6.1f} times as fast (goal: 50)")
print(f"  octavel-cli / dd limit: {median['dd limit'] / median['octavel-cli']:6.2f} of the limit (goal: 0.8)")
PY
