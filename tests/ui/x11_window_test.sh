#!/usr/bin/env bash
# Starts the real octavel on an X server of its own and reads, as the window manager would, what
# its dialogs tell X11: each is a modal dialog of the main window; the settings dialog keeps its
# fixed size and has no minimise or maximise button; the open dialog speaks the locale's language.
#   x11_window_test.sh OCTAVEL
set -euo pipefail
octavel=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-x11.XXXXXX")
pids=()
# ours PID: whether PID is still a child of this shell. Once it has ended and the shell has
# reaped it, the number may be another process's.
ours() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    read -r _ parent _ <<<"${stat##*) }"
    [ "$parent" = $$ ]
}
# stop PID: sends SIGTERM, and SIGKILL should the process outlive it by 30 s. Fails in that case.
stop() {
    local outlived=0
    ours "$1" || return 0
    kill -TERM "$1" 2>/dev/null || true
    timeout 30 tail -s 0.1 --pid="$1" -f /dev/null || {
        outlived=1
        kill -KILL "$1" 2>/dev/null || true
    }
    wait "$1" 2>/dev/null || true
    return $outlived
}
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    local status=$? pid
    for pid in "${pids[@]}"; do stop "$pid" || true; done
    if [ "$status" -ne 0 ]; then
        echo "octavel's output:"
        cat "$work/octavel.log" 2>/dev/null || true
        echo "Xvfb's output:"
        cat "$work/xvfb.log" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

# -noreset: by default the server resets once its last client has gone, as between two starts
# of octavel or two calls of xprop, and a client that connects meanwhile is refused.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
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
    properties=$(xprop -id "$2" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _NET_WM_STATE) || true
    grep -q "^WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$1")\$" <<<"$properties" ||
        fail "$3 is not transient for the main window: $properties"
    grep -q '^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG' <<<"$properties" ||
        fail "$3 is not a dialog: $properties"
    grep -q '^_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_MODAL' <<<"$properties" ||
        fail "$3 is not modal: $properties"
}

ends_by_sigterm() {
    stop "${pids[-1]}" || fail "octavel outlived SIGTERM by 30 s"
}

# forbids_minimise_and_maximise HINTS: whether the _MOTIF_WM_HINTS that xprop shows give the
# window's functions and decorations (flags 0x1 and 0x2), and neither holds "all" (0x1), which
# would mean every one, nor minimise or maximise (functions 0x8, 0x10; decorations 0x20, 0x40).
forbids_minimise_and_maximise() {
    local pattern='^_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+),'
    [[ $1 =~ $pattern ]] || return 1
    local flags=${BASH_REMATCH[1]} functions=${BASH_REMATCH[2]} decorations=${BASH_REMATCH[3]}
    ((flags & 0x1 && (functions & (0x1 | 0x8 | 0x10)) == 0)) &&
        ((flags & 0x2 && (decorations & (0x1 | 0x20 | 0x40)) == 0))
}

if open_dialog C.UTF-8 Setup Config; then
    config=$dialog
    expect_dialog_of "$main" "$config" "Config"
    hints=$(xprop -id "$config" WM_NORMAL_HINTS) || true
    grep -q 'program specified minimum size: 262 by 198' <<<"$hints" &&
        grep -q 'program specified maximum size: 262 by 198' <<<"$hints" ||
        fail "Config is not fixed at 262 by 198: $hints"
    motif=$(xprop -id "$config" _MOTIF_WM_HINTS) || true
    forbids_minimise_and_maximise "$motif" || fail "Config may offer minimise or maximise: $motif"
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

exit $status
