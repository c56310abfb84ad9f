#!/usr/bin/env bash
# The program's windows as the window manager and the display see them, on
# the real binary under Xvfb with openbox (x11_harness.sh):
#
#   window_faults.sh CASE QUILLO FIXTURE SCREENSHOT_DIR
#
# Cases: frame_hints, no_display.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE QUILLO FIXTURE SCREENSHOT_DIR" >&2; exit 2; }
test_name=$1
quillo=$(realpath -- "$2") fixture=$(realpath -- "$3") shots=$(realpath -m -- "$4")

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), '

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qwin

# The Motif hints of window $1 as xprop prints them: flags, functions,
# decorations.
motif_hints() {
    x xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = \(0x[0-9a-f]*\), \(0x[0-9a-f]*\), \(0x[0-9a-f]*\).*/\1 \2 \3/p'
}

# Window $1 ($2 names it) asks for exactly the frame $3 ("flags functions
# decorations"), and openbox allows it neither resizing nor maximising.
expect_frame() {
    local hints actions
    hints=$(motif_hints "$1")
    [[ $hints == "$3" ]] || fail "$2: Motif hints '$hints', expected '$3'"
    actions=$(x xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
    [[ $actions != *MAXIMIZE* && $actions != *RESIZE* ]] || fail "$2: openbox allows $actions"
}

# The frames the templates give: the clock window a title bar with the
# window menu and a minimise button, the alert and the dialogs a title bar
# only; none can be resized or maximised. Motif: functions move 0x4,
# minimise 0x8, close 0x20; decorations border 0x2, title 0x8, menu 0x10,
# minimise 0x20.
case_frame_hints() {
    start_display
    settings
    event text=Zahnarzt day=12 month=5 year=2026 hour=14 minute=30
    FAKE_START="2026-05-12 14:29:57" start_main_window
    expect_frame "$main" "the main window" "0x3 0x2c 0x3a"
    local alert
    alert=$(wait_window '^Quillo! - Event$' 20) || fail "no alert"
    sleep 0.5
    screenshot frame_hints_alert
    expect_frame "$alert" "the alert" "0x3 0x4 0xa"
    activate "$alert"
    x xdotool key --clearmodifiers Return
    wait_gone '^Quillo! - Event$' || fail "the alert did not close on Enter"

    activate "$main"
    x xdotool key --clearmodifiers Return
    local list
    list=$(wait_window '^Quillo! - Terminübersicht$' 10) || fail "'Termine' opened no event list"
    expect_frame "$list" "the event list" "0x3 0x4 0xa"
}

# Without a display the program says so and ends with 1; the options that
# need no display still work.
case_no_display() {
    local rc=0
    (cd "$work/data" && env -i PATH="$PATH" HOME="$work/home" QT_QPA_PLATFORM=xcb "$quillo") \
        >"$work/out.log" 2>"$work/err.log" || rc=$?
    [[ $rc -eq 1 ]] || fail "no DISPLAY: exit status $rc, expected 1"
    grep -qx 'Quillo!: no graphical display: DISPLAY is not set' "$work/err.log" ||
        fail "no DISPLAY: said '$(cat "$work/err.log")'"

    # A display that is named but cannot be opened, in DISPLAY and by -display.
    start_xvfb display
    local unused=":$((${display#:} + 1000))"
    rc=0
    (cd "$work/data" && env -i PATH="$PATH" HOME="$work/home" DISPLAY="$unused" "$quillo") \
        >"$work/out.log" 2>"$work/err.log" || rc=$?
    [[ $rc -eq 1 ]] || fail "DISPLAY=$unused: exit status $rc, expected 1"
    grep -qx "Quillo!: no graphical display: the display \"$unused\" cannot be opened" "$work/err.log" ||
        fail "DISPLAY=$unused: said '$(cat "$work/err.log")'"
    rc=0
    (cd "$work/data" && env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" "$quillo" -display "$unused") \
        >"$work/out.log" 2>"$work/err.log" || rc=$?
    [[ $rc -eq 1 ]] || fail "-display $unused: exit status $rc, expected 1"
    grep -qx "Quillo!: no graphical display: the display \"$unused\" cannot be opened" "$work/err.log" ||
        fail "-display $unused: said '$(cat "$work/err.log")'"
    [[ ! -e $work/data/Quillo!.cfg ]] || fail "a settings file was written without a display"

    # A Wayland session is left to the window system's own start.
    rc=0
    (cd "$work/data" && env -i PATH="$PATH" HOME="$work/home" WAYLAND_DISPLAY=wayland-quillo-none \
        QT_QPA_PLATFORM=xcb "$quillo") >"$work/out.log" 2>"$work/err.log" || rc=$?
    ! grep -q 'no graphical display' "$work/err.log" || fail "refused with WAYLAND_DISPLAY set"

    # --help needs no display.
    rc=0
    (cd "$work/data" && env -i PATH="$PATH" HOME="$work/home" "$quillo" --help) >"$work/out.log" 2>&1 || rc=$?
    [[ $rc -eq 0 ]] || fail "--help without a display: exit status $rc"
    grep -q -- '--export-ics' "$work/out.log" || fail "--help printed no options"
}

"case_$test_name"
echo "ok $test_name"
