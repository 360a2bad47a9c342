#!/usr/bin/env bash
# Starts the real octavel on an X server of its own and reads, as the window manager would, what
# its dialogs tell X11: each is a modal dialog of the main window; the settings dialog keeps its
# fixed size and has no minimise or maximise button; the open dialog speaks the locale's language.
#   x11_window_test.sh OCTAVEL
set -euo pipefail
octavel=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-x11.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "no X server"; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset QT_QPA_PLATFORM LC_ALL LC_MESSAGES LANGUAGE

# The centres of the buttons inside the main window, in pixels.
declare -A button=([Load]="268 60" [Setup]="156 196")

# window_named CAPTION: prints the id of the window with that caption once it is up. Compares
# _NET_WM_NAME, the caption in UTF-8, which xdotool's own search does not read.
window_named() {
    local id
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            if [ "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME(UTF8_STRING) = \"$1\"" ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# open_dialog LANG BUTTON CAPTION: starts octavel, presses the button and sets main and dialog
# to the ids of the main window and of the dialog with that caption.
open_dialog() {
    LANG=$1 "$octavel" >>"$work/octavel.log" 2>&1 &
    pids+=($!)
    main=$(window_named Octavel) || return 1
    # shellcheck disable=SC2086 # two coordinates
    xdotool mousemove --window "$main" ${button[$2]} click 1
    dialog=$(window_named "$3")
}

# expect_dialog_of MAIN DIALOG NAME: the three marks of a modal dialog that belongs to MAIN.
expect_dialog_of() {
    local properties
    properties=$(xprop -id "$2" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _NET_WM_STATE)
    grep -q "^WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$1")\$" <<<"$properties" ||
        fail "$3 is not transient for the main window: $properties"
    grep -q '^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG' <<<"$properties" ||
        fail "$3 is not a dialog: $properties"
    grep -q '^_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_MODAL' <<<"$properties" ||
        fail "$3 is not modal: $properties"
}

ends_by_sigterm() {
    kill -TERM "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null || true
}

if open_dialog C.UTF-8 Setup Config; then
    config=$dialog
    expect_dialog_of "$main" "$config" "Config"
    hints=$(xprop -id "$config" WM_NORMAL_HINTS)
    grep -q 'program specified minimum size: 262 by 198' <<<"$hints" &&
        grep -q 'program specified maximum size: 262 by 198' <<<"$hints" ||
        fail "Config is not fixed at 262 by 198: $hints"
    # Motif decorations: bit 0x20 the minimise button, 0x40 the maximise button.
    decorations=$(xprop -id "$config" _MOTIF_WM_HINTS | awk -F', ' '{print $3}')
    (((decorations & 0x60) == 0)) || fail "Config offers minimise or maximise: $decorations"
else
    fail "the settings dialog never showed"
fi
ends_by_sigterm

for words in "C.UTF-8 Open" "de_DE.UTF-8 Öffnen"; do
    read -r lang caption <<<"$words"
    if open_dialog "$lang" Load "$caption"; then
        expect_dialog_of "$main" "$dialog" "the open dialog under $lang"
    else
        fail "no open dialog \"$caption\" under LANG=$lang"
    fi
    ends_by_sigterm
done

[ $status -eq 0 ] || cat "$work/octavel.log"
exit $status
