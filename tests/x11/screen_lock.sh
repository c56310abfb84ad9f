#!/usr/bin/env bash
# The saver's lock under Xvfb, with openbox or without a window manager:
# while the cover is locked no other client gets the keyboard or the
# pointer, no window stays above the cover, keys reach neither another
# program's window nor another window of the program, the prompt alone gets
# what is typed while it is up, every monitor is covered, also after the
# screen changed size; and the full-screen check and the screen snapshot.
#
#   screen_lock.sh CASE openbox|none LOCK_PROBE SCREENSHOT_DIR
#
# Cases: grab_held, grab_waits, regrab, raise_above, keys_elsewhere,
# own_windows, prompt, prompt_popup, two_monitors, fullscreen, snapshot.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE openbox|none LOCK_PROBE SCREENSHOT_DIR" >&2; exit 2; }
test_name=lock_$1_$2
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

wait_line() {  # REGEX FILE SECONDS
    local deadline=$(($(now_ms) + $3 * 1000))
    while (($(now_ms) < deadline)); do
        grep -q -E -- "$1" "$2" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# Starts the locked cover ($cover, its window); commands go to it with
# `send`. NO_WAIT=1 does not wait for the lock.
start_cover() {
    mkfifo "$work/cover.in"
    exec 5<>"$work/cover.in"
    probe cover "$@" <"$work/cover.in" >"$work/cover.log" 2>"$work/cover-stderr.log" &
    pids+=($!)
    wait_line '^cover ' "$work/cover.log" 20 || fail "no cover"
    cover=$(awk '/^cover /{print $2; exit}' "$work/cover.log")
    [[ -n ${NO_WAIT:-} ]] && return 0
    wait_line '^locked 1$' "$work/cover.log" 5 || fail "the cover did not lock"
}

send() { echo "$1" >&5; }

# Starts a plain window of another program, named $1 (size $2 x $3); its id
# goes into the variable named by $4; "override" as $5 keeps it from the
# window manager.
start_window() {
    local -n id=$4
    probe window "$1" "$2" "$3" ${5:+"$5"} >"$work/$1.log" 2>&1 &
    pids+=($!)
    wait_line '^window ' "$work/$1.log" 10 || fail "window $1 did not come up"
    id=$(awk '/^window /{print $2; exit}' "$work/$1.log")
    sleep 0.5
}

above() { probe above "$1" "$2"; }

# Fails unless the cover ends up above the window $1 within a second and a
# half, after $2.
expect_cover_above() {
    local deadline=$(($(now_ms) + 1500))
    while (($(now_ms) < deadline)); do above "$cover" "$1" && return 0; sleep 0.05; done
    fail "the window is above the cover after $2"
}

expect_no_input() {  # LOG WHAT
    ! grep -q -E '^(key|button) ' "$1" || fail "$2 received input: $(grep -E '^(key|button) ' "$1" | head -n3 | tr '\n' ' ')"
}

cover_keys() { sed -n 's/^cover-key //p' "$work/cover.log" | tr -d '\n'; }

# The colour of the root window's pel at x, y.
pel() {
    import -display "$display" -window root "$work/screen.png" 2>/dev/null
    convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info:
}

# --- cases -----------------------------------------------------------------------

# Another client asking for the keyboard or the pointer is refused while the
# lock holds them.
case_grab_held() {
    start_server
    start_cover
    local device answer
    for device in keyboard pointer; do
        answer=$(probe grab "$device" || true)
        [[ $answer == "grab $device AlreadyGrabbed" ]] || fail "another client's $device grab answered '$answer'"
    done
}

# A client holding a grab first: the lock says so, is not locked while it
# holds it, and takes it once it lets go.
case_grab_waits() {
    start_server
    local device
    for device in keyboard pointer; do
        probe grab "$device" 3 >"$work/holder.log" 2>&1 &
        pids+=($!)
        wait_line "^grab $device Success" "$work/holder.log" 5 || fail "the holder did not get the $device"
        NO_WAIT=1 start_cover
        wait_line "the $device is held by another program" "$work/cover-stderr.log" 3 ||
            fail "no word on standard error of the $device held by another program"
        ! grep -q '^locked 1' "$work/cover.log" || fail "locked while another client holds the $device"
        wait_line '^released' "$work/holder.log" 5 || fail "the holder did not let go"
        wait_line '^locked 1$' "$work/cover.log" 3 || fail "no lock after the $device was let go"
        grep -q 'the screen is locked' "$work/cover-stderr.log" || fail "no word on standard error of the lock taken"
        [[ $(probe grab "$device" || true) == "grab $device AlreadyGrabbed" ]] || fail "the $device is not held by the lock"
        send quit
        wait "${pids[-1]}" || fail "the cover ended with an error"
        exec 5>&-
        rm -f "$work/cover.in"
    done
}

# A window mapped, raised, activated or mapped again above the cover ends
# up below it; so does one the window manager does not manage, also while
# the program's GUI thread is busy.
case_raise_above() {
    start_server
    start_cover
    local win
    start_window other 300 200 win
    expect_cover_above "$win" "mapping"
    x xdotool windowraise "$win"
    sleep 0.3
    expect_cover_above "$win" "a raise"
    if [[ $wm == openbox ]]; then
        activate "$win"
        expect_cover_above "$win" "an activation"
    fi
    x xdotool windowunmap "$win"
    x xdotool windowmap "$win"
    sleep 0.3
    expect_cover_above "$win" "mapping it again"
    expect_no_input "$work/other.log" "the window"
    # Also while the program's GUI thread is busy.
    send "busy 6"
    wait_line '^busy$' "$work/cover.log" 3 || fail "the cover did not get busy"
    local unmanaged
    start_window unmanaged 300 200 unmanaged override
    expect_cover_above "$unmanaged" "mapping a window the window manager does not manage"
    x xdotool windowraise "$unmanaged"
    sleep 0.3
    expect_cover_above "$unmanaged" "raising it"
}

# Keys typed and clicks while the lock holds reach no other program's
# window, not even the one that had the focus; the cover gets the keys.
case_keys_elsewhere() {
    start_server
    local win
    start_window other 300 200 win
    activate "$win"
    x xdotool windowfocus "$win"
    start_cover
    x xdotool type abc
    x xdotool windowfocus "$win" 2>/dev/null || true
    x xdotool type de
    x xdotool mousemove 50 50 click 1
    sleep 0.5
    expect_no_input "$work/other.log" "the window that had the focus"
    [[ $(cover_keys) == abcde ]] || fail "the cover got '$(cover_keys)', not abcde"
    grep -q '^cover-motion 50 50$' "$work/cover.log" || fail "the cover saw no movement of the pointer"
    grep -q '^cover-button 1$' "$work/cover.log" || fail "the cover saw no click"
}

# Another window of the program itself, come up and activated while the
# lock holds, gets no key either.
case_own_windows() {
    start_server
    start_cover --other
    send other
    wait_window '^lock probe other$' 5 >/dev/null || fail "the other window did not show"
    sleep 0.5
    x xdotool type xy
    sleep 0.3
    ! grep -q '^other-key' "$work/cover.log" || fail "the program's other window got keys"
    ! grep -q '^other-shortcut' "$work/cover.log" || fail "a shortcut of the program's other window fired"
    # "x" is the other window's shortcut: while Qt still holds that window
    # active, the lock drops the shortcut with its key, so the cover may not
    # see it. Every other key reaches the cover.
    [[ $(cover_keys) == xy || $(cover_keys) == y ]] || fail "the cover got '$(cover_keys)', not xy"
}

# The cover taken off the screen ends both grabs: the lock says so, another
# client can grab again; shown again, the cover is locked again.
case_regrab() {
    start_server
    start_cover
    send hide
    wait_line '^locked 0$' "$work/cover.log" 3 || fail "no loss of the lock reported when the cover went"
    [[ $(probe grab keyboard || true) == "grab keyboard Success" ]] || fail "the keyboard stayed grabbed without a cover"
    send show
    local again=
    for _ in $(seq 60); do
        again=$(sed -n '/^locked 0$/,$p' "$work/cover.log" | grep -c '^locked 1$' || true)
        ((again > 0)) && break
        sleep 0.05
    done
    ((again > 0)) || fail "not locked again when the cover came back"
    [[ $(probe grab pointer || true) == "grab pointer AlreadyGrabbed" ]] || fail "the pointer is not grabbed again"
}

# The prompt shows above the cover and gets what is typed while it is up,
# nothing else does; afterwards the cover gets the keys again.
case_prompt() {
    start_server
    local win
    start_window other 300 200 win
    start_cover
    send prompt
    wait_line '^prompt ' "$work/cover.log" 5 || fail "no prompt"
    local prompt
    prompt=$(awk '/^prompt /{print $2; exit}' "$work/cover.log")
    sleep 0.5
    above "$prompt" "$cover" || fail "the prompt is not above the cover"
    x xdotool windowraise "$win"
    sleep 0.3
    for _ in $(seq 40); do above "$prompt" "$cover" && above "$cover" "$win" && break; sleep 0.05; done
    above "$prompt" "$cover" || fail "the prompt is not above the cover after a window was raised"
    above "$cover" "$win" || fail "the window is above the cover while the prompt is up"
    screenshot "$test_name"
    x xdotool type secret
    x xdotool key Return
    wait_line '^prompt-text' "$work/cover.log" 5 || fail "the prompt did not close on Return"
    grep -q '^prompt-text secret$' "$work/cover.log" || fail "the prompt got '$(sed -n 's/^prompt-text //p' "$work/cover.log")'"
    [[ -z $(cover_keys) ]] || fail "the cover got '$(cover_keys)' while the prompt was up"
    x xdotool type z
    sleep 0.3
    [[ $(cover_keys) == z ]] || fail "after the prompt the cover got '$(cover_keys)', not z"
    expect_no_input "$work/other.log" "the window"
}

# A popup of the prompt (the entry field's context menu, from the Menu
# key) grabs and ungrabs through Qt: afterwards the lock holds the keyboard
# and the pointer again.
case_prompt_popup() {
    start_server
    start_cover
    send prompt
    wait_line '^prompt ' "$work/cover.log" 5 || fail "no prompt"
    sleep 0.5
    x xdotool key Menu
    sleep 0.5
    x xdotool key Escape
    sleep 0.5
    local device answer
    for device in keyboard pointer; do
        answer=$(probe grab "$device" || true)
        [[ $answer == "grab $device AlreadyGrabbed" ]] || fail "after the popup another client's $device grab answered '$answer'"
    done
    x xdotool type ok
    x xdotool key Return
    wait_line '^prompt-text ok$' "$work/cover.log" 5 || fail "the prompt did not get its keys after the popup"
}

# One screen of two monitors side by side: both are covered; the cover
# follows the screen when it shrinks, and covers the whole of it again when
# it grows.
case_two_monitors() {
    XVFB_SCREEN=3840x1080x24 start_server
    x xrandr --setmonitor left 1920/508x1080/286+0+0 none
    x xrandr --setmonitor right 1920/508x1080/286+1920+0 none
    x xrandr --newmode 1920x1080 1 1920 1920 1920 1920 1080 1080 1080 1080
    x xrandr --addmode screen 1920x1080
    [[ $(x xrandr --listmonitors | head -n1) == "Monitors: 3" ]] || fail "no two monitors: $(x xrandr --listmonitors)"
    start_cover
    sleep 0.5
    local at
    for at in "100 100" "1900 1000" "2000 100" "3800 1000"; do
        # shellcheck disable=SC2086
        [[ $(pel $at) == "srgb(255,0,255)" ]] || fail "the screen at $at is not covered"
    done
    x xrandr --output screen --mode 1920x1080 --fb 1920x1080
    wait_line '^screen 1920x1080$' "$work/cover.log" 5 || fail "no screen change to 1920x1080 reported"
    sleep 0.3
    local width
    width=$(x xwininfo -id "$cover" | sed -n 's/^ *Width: //p')
    [[ $width == 1920 ]] || fail "the cover is $width wide on the screen that shrank to 1920"
    x xrandr --output screen --mode 3840x1080 --fb 3840x1080
    wait_line '^screen 3840x1080$' "$work/cover.log" 5 || fail "no screen change to 3840x1080 reported"
    sleep 0.5
    for at in "100 100" "3000 500" "3800 1000"; do
        # shellcheck disable=SC2086
        [[ $(pel $at) == "srgb(255,0,255)" ]] || fail "the screen at $at is not covered after it grew"
    done
    if sed -n '/^locked 1$/,$p' "$work/cover.log" | grep -q '^locked 0$'; then
        fail "the lock was lost when the screen changed"
    fi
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
