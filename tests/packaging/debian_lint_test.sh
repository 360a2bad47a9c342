#!/usr/bin/env bash
# Makes the Debian packages into a folder of their own and runs Debian's checker on each, as a
# packager would: no error and no warning in any of them. Installs nothing.
#   debian_lint_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-lint.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
status=0
for deb in "$work"/*.deb; do
    if ! findings=$(lintian --fail-on error,warning "$deb" 2>&1); then
        echo "$findings"
        echo "FAILED: lintian finds faults in $(basename "$deb")"
        status=1
    fi
done
exit $status
