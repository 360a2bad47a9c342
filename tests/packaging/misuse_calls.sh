# shellcheck shell=bash disable=SC2154
# Sourced by the package tests. expect_refused: each line of standard input, "CALL|MESSAGE",
# is a call of Octavel's CMake functions against the target user of listing_misuse, which must
# stop configuring with MESSAGE among what CMake prints. Needs work, prefix, source_dir and fail.
expect_refused() {
    local call message misuse=$work/misuse
    while IFS='|' read -r call message; do
        printf '%b\n' "$call" >"$work/call.cmake"
        if cmake -S "$source_dir/tests/packaging/listing_misuse" -B "$misuse" -DCMAKE_PREFIX_PATH="$prefix" -DCALL="$work/call.cmake" \
            >"$work/misuse.log" 2>&1; then
            fail "accepted: $call"
        elif ! tr -s ' \n' ' ' <"$work/misuse.log" | grep -qF "$message"; then
            fail "$call: the message is not [$message]:"
            cat "$work/misuse.log"
        fi
        rm -rf "$misuse"
    done
}
