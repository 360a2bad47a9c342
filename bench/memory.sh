#!/usr/bin/env bash
# Peak resident memory of octavel-cli for a 1 MiB and a 1 GiB source (sparse, so it costs no
# disk): memory must not grow with the source.
#   bench/memory.sh [OCTAVEL_CLI]
set -euo pipefail
cli=${1:-build/cli/octavel-cli}
[ -x "$cli" ] || { echo "bench: no octavel-cli at $cli; build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c 1048576 /dev/urandom >"$work/small.bin"
truncate -s 1G "$work/large.bin"

peak_mib() { # source -> peak resident memory of octavel-cli listing it, in MiB
    /usr/bin/time -f %M "$cli" "$1" /dev/null 2>&1 >/dev/null | awk '{ printf "%.1f", $1 / 1024 }'
}
echo "peak resident memory: 1 MiB source $(peak_mib "$work/small.bin") MiB," \
    "1 GiB source $(peak_mib "$work/large.bin") MiB (goal: within 1 MiB of each other, under 16 MiB)"
