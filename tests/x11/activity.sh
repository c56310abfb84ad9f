#!/usr/bin/env bash
# The activity monitor on an X server of its own, through activity_probe
# (x11_harness.sh), with openbox (CASE_wm) and without a window manager
# (CASE_bare):
#
#   activity.sh CASE PROBE SCREENSHOT_DIR
#
# Cases: movement, keys_grabbed, corner, focus, idle, idle_time (the
# fallback on the screen saver extension's idle time).
#
# The pointer is moved with `xdotool mousemove_relative` (XTEST motion, as a
# mouse moves it); `xdotool mousemove` only places it for the next step: it
# warps the pointer, which is a program's doing and no device's, so the
# monitor does not count it.
set -euo pipefail

[[ $# -eq 3 ]] || { echo "usage: $0 CASE PROBE SCREENSHOT_DIR" >&2; exit 2; }
test_name=$1
probe=$(realpath -- "$2") shots=$(realpath -m -- "$3")
fixture=/bin/false  # the harness's event file listing has nothing to list here

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qactivity

case $test_name in
    *_wm) start_display ;;
    *_bare) start_xvfb display ;;
    *) fail "unknown case" ;;
esac

probe_log=$work/probe.log
# Starts the monitor with the settings given; lines for its standard input go
# to fd 7 (say).
start_probe() {
    mkfifo "$work/probe.in"
    env DISPLAY="$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        "$probe" monitor "$@" <"$work/probe.in" >"$probe_log" 2>"$work/probe-stderr.log" &
    probe_pid=$!
    pids+=("$probe_pid")
    exec 7>"$work/probe.in"
    wait_lines '^ready ' 1 20 || fail "the probe did not start"
}
say() { echo "$*" >&7; wait_lines "^done $* " 1 5 || fail "the probe did not take '$*'"; }

count() { grep -c -E "$1" "$probe_log" || true; }

wait_lines() {  # REGEX COUNT SECONDS: until the log has COUNT lines matching
    local deadline=$(($(now_ms) + $3 * 1000))
    while (($(now_ms) < deadline)); do
        (($(count "$1") >= $2)) && return 0
        sleep 0.02
    done
    return 1
}

# Moves the pointer the way a mouse does, and waits for the hook's next line.
expect_after() {  # HOOK WHY COMMAND...
    local hook=$1 why=$2 before
    shift 2
    before=$(count "^$hook ")
    x "$@"
    wait_lines "^$hook " $((before + 1)) 2 || fail "$why: no $hook"
}

# No hook of the (extended) regex within half a second of the command.
expect_none() {  # HOOKS WHY COMMAND...
    local hooks=$1 why=$2 before
    shift 2
    before=$(count "^($hooks) ")
    x "$@"
    sleep 0.5
    (($(count "^($hooks) ") == before)) || fail "$why: $(tail -n 3 "$probe_log" | tr '\n' ' ')"
}
any_hook='restartIdleTimer|stopIdleTimer|endSaver|startFromCorner'

monitor_tid() {
    local task
    for task in /proc/"$probe_pid"/task/*; do
        [[ $(cat "$task/comm" 2>/dev/null) == quillo-activity ]] && { basename "$task"; return 0; }
    done
    return 1
}

switches() {  # voluntary + involuntary context switches of the monitor's thread
    awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$probe_pid/task/$1/status"
}

case $test_name in
movement_*)
    x xdotool mousemove 640 400
    start_probe
    wait_lines '^restartIdleTimer ' 1 2 || fail "the first look did not count as movement"
    expect_after restartIdleTimer "movement with no saver" xdotool mousemove_relative 3 0
    expect_after restartIdleTimer "a click with no saver" xdotool click 1
    say "state 3"
    expect_after endSaver "movement while saver 3 runs" xdotool mousemove_relative 0 3
    expect_none "$any_hook" "a key while a saver runs is the saver window's" xdotool key shift
    say "state 99"
    expect_none "$any_hook" "movement while the unlock prompt is open" xdotool mousemove_relative 3 0
    ;;
keys_grabbed_*)
    x xdotool mousemove 640 400
    start_probe
    wait_lines '^restartIdleTimer ' 1 2 || fail "no first look"
    env DISPLAY="$display" "$probe" grab >"$work/grab.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do grep -q grabbed "$work/grab.log" && break; sleep 0.05; done
    grep -q grabbed "$work/grab.log" || fail "the other client got no keyboard grab"
    expect_after restartIdleTimer "a key while another client holds the keyboard" xdotool key a
    ;;
corner_*)
    # The corner at the top right: (1279, 799) in the program's coordinates
    # counts from the lower left.
    x xdotool mousemove 640 400
    start_probe cornerX=1279 cornerY=799 cornerOn=1
    expect_none startFromCorner "the lower-left corner is not the one set" xdotool mousemove_relative -- -2000 2000
    expect_after startFromCorner "the pointer moved onto the activate corner" xdotool mousemove_relative -- 4000 -4000
    wait_lines '^startFromCorner ' 3 2 || fail "no repeat while the pointer rests on the corner"
    say "set cornerOn=0"
    sleep 0.2
    expect_none startFromCorner "activateCornerOn 0 ends the repeats" true
    ;;
focus_*)
    x xdotool mousemove 640 400
    env DISPLAY="$display" "$probe" window "Left probe" 0 0 500 500 >>"$work/window.log" 2>&1 &
    pids+=($!)
    left=$(wait_window '^Left probe$' 10) || fail "no left window"
    env DISPLAY="$display" "$probe" window "Right probe" 700 200 500 500 >>"$work/window.log" 2>&1 &
    pids+=($!)
    right=$(wait_window '^Right probe$' 10) || fail "no right window"
    sleep 0.5
    start_probe mouseFocus=1
    for target in "$left" "$right" "$left"; do
        x xdotool mousemove --window "$target" 250 250
        x xdotool mousemove_relative 1 1
        for _ in $(seq 100); do [[ $(x xdotool getwindowfocus 2>/dev/null) == "$target" ]] && break; sleep 0.02; done
        focus=$(x xdotool getwindowfocus 2>/dev/null || true)
        [[ $focus == "$target" ]] || fail "the focus is on $focus, not on $(window_name "$target")"
        if [[ $test_name == *_wm ]]; then
            x xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$target")$" ||
                fail "openbox did not make $(window_name "$target") the active window"
        fi
    done
    # While a saver runs the focus stays where it is.
    say "state 5"
    x xdotool mousemove --window "$right" 250 250
    x xdotool mousemove_relative 1 1
    sleep 0.5
    [[ $(x xdotool getwindowfocus 2>/dev/null) == "$left" ]] || fail "the focus moved while a saver runs"
    ;;
idle_time_*)
    x xdotool mousemove 640 400
    start_probe input=idle
    grep -q '^ready idle-time ' "$probe_log" || fail "the probe does not run on the idle time"
    wait_lines '^restartIdleTimer ' 1 2 || fail "no first look"
    sleep 0.5
    expect_after restartIdleTimer "a key, seen in the idle time" xdotool key a
    sleep 0.5
    expect_after restartIdleTimer "movement, seen at the slow poll" xdotool mousemove_relative 3 3
    sleep 0.5
    say "state 2"
    expect_after endSaver "movement while saver 2 runs" xdotool mousemove_relative 3 3
    ;;
idle_*)
    x xdotool mousemove 640 400
    start_probe
    wait_lines '^restartIdleTimer ' 1 2 || fail "no first look"
    tid=$(monitor_tid) || fail "no monitor thread"
    sleep 1
    before=$(switches "$tid")
    sleep 3
    after=$(switches "$tid")
    ((after == before)) || fail "the idle monitor woke $((after - before)) times in 3 s"
    expect_after restartIdleTimer "movement after the idle time" xdotool mousemove_relative 2 2
    ;;
*)
    fail "unknown case"
    ;;
esac

kill "$probe_pid"
for _ in $(seq 50); do grep -q '^stopped ' "$probe_log" && break; sleep 0.05; done
grep -q '^stopped ' "$probe_log" || fail "the monitor did not stop"
tail -n 2 "$probe_log" | head -n 1 | grep -q '^stopIdleTimer ' || fail "the end did not stop the idle timer"
echo "PASS [$test_name]"
