#!/usr/bin/env bash
# The order of Octavel's rooms, as the includes show it: a folder includes only itself and the
# folders below it, siblings never each other, and the core nothing of Qt or of its users.
#   include_order_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# What each folder may include besides itself.
declare -A below=(
    [conversion/base]=""
    [conversion/format]="conversion/base"
    [conversion/simd]="conversion/base conversion/format"
    [conversion/write]="conversion/base conversion/format conversion/simd"
    [conversion/read]="conversion/base conversion/format conversion/simd"
    [conversion/os]="conversion/base"
    [conversion/run]="conversion/base conversion/format conversion/write conversion/read conversion/os"
    [cli]="conversion/base conversion/format conversion/os conversion/run"
    [ui]="conversion/base conversion/format conversion/os conversion/run"
    [app]="conversion/base conversion/os conversion/run ui"
)

faults=0
fault() {
    echo "$1" >&2
    faults=$((faults + 1))
}

project_rooms='^(conversion|cli|ui|app|tests)/'
for folder in "${!below[@]}"; do
    [ -d "$folder" ] || { fault "$folder: no such folder"; continue; }
    while IFS= read -r line; do
        file=${line%%:*}
        included=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"${line#*:}")
        if [[ $line =~ \#[[:space:]]*include[[:space:]]*\< ]]; then
            if [[ $folder == conversion/* && $included =~ ^[Qq] ]]; then
                fault "$file: the core includes Qt's <$included>"
            fi
            # The project's own headers are included as "…", so that this check sees them.
            [[ $included =~ $project_rooms ]] && fault "$file: includes <$included>; write \"$included\""
            continue
        fi
        # A bare name is a file beside the includer, or the build's generated program_info.h.
        if [[ $included != */* ]]; then
            [ -f "$(dirname "$file")/$included" ] || [ "$included" = program_info.h ] ||
                fault "$file: \"$included\" is no file beside it"
            continue
        fi
        room=$(dirname "$included")
        [ "$room" = "$(dirname "$file")" ] && continue
        allowed=no
        for lower in ${below[$folder]}; do
            [ "$room" = "$lower" ] && allowed=yes
        done
        [ $allowed = yes ] || fault "$file: includes \"$included\", which is not below $folder"
    done < <(find "$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) \
                 -exec grep -H -E '^[[:space:]]*#[[:space:]]*include' {} + || true)
done

# Every folder of the core has its place in the order, and none has folders of its own.
while IFS= read -r folder; do
    [ -n "${below[$folder]+set}" ] || fault "$folder: a folder of the core without a place in the order"
done < <(find conversion -mindepth 1 -type d)

if [ $faults -gt 0 ]; then
    echo "$faults include(s) out of order" >&2
    exit 1
fi
echo "includes in order"
