#!/usr/bin/env bash
# Builds Octavel and shows what it does: the listing of the first bytes of a program.
source "$(dirname "${BASH_SOURCE[0]}")/build.sh"
build_octavel >/dev/null
sample="$octavel_build/sample.bin"
head -c 48 "$octavel_build/cli/octavel-cli" >"$sample"
echo "octavel-cli $sample -" >&2
"$octavel_build/cli/octavel-cli" "$sample" -
