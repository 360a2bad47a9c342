#!/usr/bin/env bash
# Builds Octavel and starts its window.
source "$(dirname "${BASH_SOURCE[0]}")/build.sh"
build_octavel >/dev/null
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to show Octavel's window on. Without one, try the command line:" >&2
    echo "  $octavel_build/cli/octavel-cli --help" >&2
    exit 1
fi
exec "$octavel_build/app/octavel" "$@"
