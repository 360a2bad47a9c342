#!/usr/bin/env bash
# Makes the README's pictures again: the main window and the settings dialog of the octavel in
# build/, on an X server of its own, into docs/screenshots/. Needs Xvfb, xdotool and ImageMagick
# (as root, installs what is missing).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/build.sh"
octavel_packages+=(imagemagick)
build_octavel >/dev/null
out=$octavel_root/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-screenshots.XXXXXX")
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset QT_QPA_PLATFORM

window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }

LANG=C.UTF-8 "$octavel_build/app/octavel" 2>/dev/null &
pids+=($!)
main=$(window Octavel)
sleep 0.5 # the first paint
import -window "$main" -strip "$out/main-window.png"
# Setup, at the centre of its button.
xdotool mousemove --window "$main" 156 196 click 1
config=$(window Config)
# 8 Bytes, at the centre of its button, as the listing beside the pictures has it.
xdotool mousemove --window "$config" 32 32 click 1
sleep 0.5
import -window "$config" -strip "$out/settings-dialog.png"
ls -l "$out"
