#!/usr/bin/env bash
# What the saver asks the X server about the screen, under Xvfb with openbox
# or without a window manager: the full-screen check and the screen snapshot.
#
#   x11_screen.sh CASE openbox|none LOCK_PROBE SCREENSHOT_DIR
#
# Cases: fullscreen, snapshot.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE openbox|none LOCK_PROBE SCREENSHOT_DIR" >&2; exit 2; }
test_name=screen_$1_$2
wm=$2
probe=$(realpath -- "$3") shots=$(realpath -m -- "$4")
# Not used here; the harness's failure report reads them.
quillo=true fixture=true main_title=

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qlock

start_server() {
    if [[ $wm == openbox ]]; then start_display; else start_xvfb display; fi
}

# The probe with the environment of a program of the desktop.
probe() {
    env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
        LC_ALL=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$harness_dir/lsan.supp:print_suppressions=0" \
        "$probe" "$@"
}


# Starts a plain window of another program, named $1 (size $2 x $3); its id
# goes into the variable named by $4.
start_window() {
    local -n id=$4
    probe window "$1" "$2" "$3" >"$work/$1.log" 2>&1 &
    pids+=($!)
    wait_line '^window ' "$work/$1.log" 10 || fail "window $1 did not come up"
    id=$(awk '/^window /{print $2; exit}' "$work/$1.log")
    sleep 0.5
}

expect_fullscreen() {  # 0|1 WHAT
    local got
    got=$(probe fullscreen)
    [[ $got == "$1" ]] || fail "FullScreenSessionCheck gave $got for $2"
}

# With openbox by the window manager's state; without one by the size of the
# window with the focus.
case_fullscreen() {
    start_server
    local win
    if [[ $wm == openbox ]]; then
        start_window other 300 200 win
        activate "$win"
        expect_fullscreen 0 "a small window"
        x wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
        sleep 0.5
        expect_fullscreen 0 "a maximised window"
        x wmctrl -i -r "$win" -b add,fullscreen
        sleep 0.5
        expect_fullscreen 1 "a full-screen window"
        x wmctrl -i -r "$win" -b remove,fullscreen
        sleep 0.5
        expect_fullscreen 0 "the window back from full screen"
    else
        expect_fullscreen 0 "no window"
        start_window small 300 200 win
        x xdotool windowfocus "$win"
        expect_fullscreen 0 "a small window with the focus"
        local big
        start_window big 1280 800 big
        x xdotool windowfocus "$big"
        expect_fullscreen 1 "a window of the screen's size with the focus"
        local got
        got=$(probe fullscreen own)
        [[ $got == 0 ]] || fail "FullScreenSessionCheck gave $got for the program's own window"
    fi
}

# The picture of the screen shows what is on it, at the screen's size.
case_snapshot() {
    start_server
    local win
    start_window other 300 200 win
    probe snapshot "$work/snapshot.png" || fail "no snapshot"
    [[ $(identify -format '%wx%h' "$work/snapshot.png") == 1280x800 ]] || fail "the snapshot is not 1280x800"
    [[ $(convert "$work/snapshot.png" -format '%[pixel:p{10,10}] %[pixel:p{400,400}]' info:) == "cyan black" ||
       $(convert "$work/snapshot.png" -format '%[pixel:p{10,10}] %[pixel:p{400,400}]' info:) == "srgb(0,255,255) srgb(0,0,0)" ]] ||
        fail "the snapshot shows $(convert "$work/snapshot.png" -format '%[pixel:p{10,10}] %[pixel:p{400,400}]' info:)"
}

declare -F "case_$1" >/dev/null || { echo "no case $1" >&2; exit 2; }
"case_$1"
echo "PASS [$test_name]"
