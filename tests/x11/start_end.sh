#!/usr/bin/env bash
# Quillo!'s start, guard and end, on the real binary under Xvfb with openbox
# (x11_harness.sh):
#
#   start_end.sh CASE QUILLO FIXTURE SCREENSHOT_DIR
#
# Cases: guard_fallback, guard_folder, leftovers, end_signals, frame_clamp,
# minimise_at_start, help_at_start, first_tick, close_before_exit_list.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE QUILLO FIXTURE SCREENSHOT_DIR" >&2; exit 2; }
test_name=$1
quillo=$(realpath -- "$2") fixture=$(realpath -- "$3") shots=$(realpath -m -- "$4")

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), '
old_event_title='^Quillo! - Alten Termin'

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qstart

uid=$(id -u)
nobody=65534

# Waits up to $2 seconds for process $1 (a child of this shell) to end; its
# exit code goes into $exit_rc.
exit_rc=
wait_exit() {
    for _ in $(seq $(($2 * 10))); do
        kill -0 "$1" 2>/dev/null || { exit_rc=0; wait "$1" || exit_rc=$?; return 0; }
        sleep 0.1
    done
    return 1
}

# Activates window $1 and presses key $2 until the command after them
# succeeds, a few times: a busy machine may lose the activation before a key.
press_until() {
    local w=$1 key=$2
    shift 2
    for _ in 1 2 3 4 5; do
        activate "$w"
        x xdotool key --clearmodifiers "$key"
        "$@" && return 0
    done
    return 1
}

# The second copy says "already runs" and ends with 1 once the box is answered.
expect_refused() {  # PID WHY
    local box
    box=$(wait_window '^FEHLER / ERROR$' 20) || fail "$2: the second copy showed no 'FEHLER / ERROR' box"
    press_until "$box" Return wait_exit "$1" 4 || fail "$2: the second copy did not end after its box"
    [[ $exit_rc -eq 1 ]] || fail "$2: the second copy ended with $exit_rc, expected 1"
}

stop_quillo() {  # PID
    kill -TERM "$1" 2>/dev/null || true
    wait_exit "$1" 20 || fail "the program did not end on SIGTERM"
}

setting() {  # NAME -> value in the settings file
    "$fixture" show-settings "$work/data/Quillo!.cfg" | tr ' ' '\n' | sed -n "s/^$1=//p"
}

lock_for() { echo "quillo-$uid-_${display#:}.lock"; }

# --- cases ---------------------------------------------------------------------

# The display's lock file unusable in each way, or another one for the second
# copy: the display's selection keeps a second copy out all the same, even one
# that works in another folder.
case_guard_fallback() {
    settings
    mkdir -p "$work/data2"
    "$fixture" settings "$work/data2/Quillo!.cfg" listAtStart=0 listAtExit=0
    local -a shows=(
        "no runtime directory, the fallback lock file made before by another user"
        "a symlink planted at the lock path"
        "a lock file of another user"
        "a runtime directory that is no directory"
        "the second copy without XDG_RUNTIME_DIR"
    )
    local i first second
    for i in "${!shows[@]}"; do
        rm -rf "$work/run" "$work/tmp" "$work/run-file"
        mkdir -m 700 "$work/run" "$work/tmp"
        local runtime=$work/run
        case $i in
        0) runtime=; touch "$work/tmp/$(lock_for)"; chown "$nobody:$nobody" "$work/tmp/$(lock_for)" ;;
        1) ln -s "$work/elsewhere" "$work/run/$(lock_for)" ;;
        2) touch "$work/run/$(lock_for)"; chown "$nobody:$nobody" "$work/run/$(lock_for)" ;;
        3) touch "$work/run-file"; runtime=$work/run-file ;;
        esac
        local second_runtime=$runtime
        ((i == 4)) && second_runtime=
        : >"$work/quillo.log"
        RUNTIME_DIR=$runtime start_main_window
        first=$started
        RUNTIME_DIR=$second_runtime DATA_DIR=$work/data2 start_quillo
        second=$started
        expect_refused "$second" "${shows[i]}"
        kill -0 "$first" 2>/dev/null || fail "${shows[i]}: the first copy ended"
        ! grep -q 'without a guard' "$work/quillo.log" || fail "${shows[i]}: ran unguarded: $(cat "$work/quillo.log")"
        [[ ! -e $work/elsewhere ]] || fail "${shows[i]}: the symlink was followed"
        stop_quillo "$first"
    done
}

# A second copy from another display in the same folder is refused; one with
# a folder of its own runs there.
case_guard_folder() {
    settings
    start_main_window
    local first=$started other second
    start_xvfb other
    ON_DISPLAY=$other start_quillo
    second=$started
    local ours=$display
    display=$other
    expect_refused "$second" "another display, the same folder"
    display=$ours
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"

    mkdir -p "$work/data2"
    "$fixture" settings "$work/data2/Quillo!.cfg" listAtStart=0 listAtExit=0
    ON_DISPLAY=$other DATA_DIR=$work/data2 start_quillo
    second=$started
    display=$other
    wait_window "$main_title" 20 >/dev/null || fail "the copy with a folder of its own did not start"
    display=$ours
    kill -0 "$second" 2>/dev/null || fail "the copy with a folder of its own ended"
    stop_quillo "$second"
    stop_quillo "$first"
}

# What an interrupted copy left is removed once the guard is held, so the
# outdated-event scan can ask its question; a refused copy removes nothing.
case_leftovers() {
    settings
    event day=1 month=1 year=2000 hour=10 minute=0 text="Alt (x11 test)"
    mkdir -p "$work/data/PATH"
    echo x >"$work/data/Quillo!.tmp"
    echo x >"$work/data/.Quillo!.new.0123abcd"
    echo x >"$work/data/PATH/.Quillo!.new.89abcdef"
    echo x >"$work/data/.Quillo!.new.keep"
    start_quillo
    local first=$started second
    wait_window "$old_event_title" 20 >/dev/null || fail "no outdated-event question"
    [[ -z $(find_window '^FEHLER') ]] || fail "an error box came up: the leftover Quillo!.tmp blocked the scan"
    [[ ! -e $work/data/.Quillo!.new.0123abcd && ! -e $work/data/PATH/.Quillo!.new.89abcdef ]] ||
        fail "the leftover replacement files stayed"
    [[ -e $work/data/.Quillo!.new.keep ]] || fail "a file the program does not make was removed"

    echo x >"$work/data/.Quillo!.new.fedcba98"
    start_quillo
    second=$started
    expect_refused "$second" "a second copy in the folder"
    [[ -e $work/data/.Quillo!.new.fedcba98 && -e $work/data/Quillo!.tmp ]] ||
        fail "the refused copy removed the running copy's files"
    stop_quillo "$first"
}

# SIGTERM, SIGINT, SIGHUP and the loss of the display, during the outdated-
# event question (the scan holds "Quillo!.tmp" then) and, for SIGTERM, with
# the clock window up: the program ends, leaves no temp file and writes the
# settings as End does.
case_end_signals() {
    local how
    for how in TERM INT HUP xloss TERM-running; do
        start_display
        settings mainWindowPos.x=100 mainWindowPos.y=300
        touch -d '2000-01-01' "$work/data/Quillo!.cfg"
        rm -f "$work/data/Quillo!.dat"
        event day=1 month=1 year=2000 hour=10 minute=0 text="Alt (x11 test)"
        start_quillo
        if [[ $how == TERM-running ]]; then
            local w
            w=$(wait_window "$old_event_title" 20) || fail "$how: no outdated-event question"
            press_until "$w" alt+b wait_window "$main_title" 4 >/dev/null || fail "$how: no main window after Keep"
            main=$(find_window "$main_title")
            sleep 0.5
        else
            wait_window "$old_event_title" 20 >/dev/null || fail "$how: no outdated-event question"
            [[ -e $work/data/Quillo!.tmp ]] || fail "$how: the scan holds no Quillo!.tmp"
        fi
        case $how in
        xloss) kill -9 "$xvfb_pid" ;;
        *) kill "-${how%-running}" "$started" ;;
        esac
        wait_exit "$started" 20 || fail "$how: the program did not end"
        # Qt itself ends the process with 1 when its display is gone.
        [[ $exit_rc -eq $([[ $how == xloss ]] && echo 1 || echo 0) ]] || fail "$how: ended with $exit_rc"
        [[ ! -e $work/data/Quillo!.tmp ]] || fail "$how: Quillo!.tmp was left"
        [[ -z $(find "$work/data" -name '.Quillo!.new.*' -print -quit) ]] || fail "$how: a replacement file was left"
        records | grep -q 'text=Alt (x11 test)' || fail "$how: the unanswered event is gone: $(records)"
        [[ $(stat -c %Y "$work/data/Quillo!.cfg") -gt $(date -d '2001-01-01' +%s) ]] ||
            fail "$how: the settings were not written"
        [[ $(setting mainWindowPos.x) -eq 100 && $(setting mainWindowPos.y) -eq 300 ]] ||
            fail "$how: the stored place changed: $("$fixture" show-settings "$work/data/Quillo!.cfg")"
        if [[ $how == TERM-running ]]; then
            [[ $(setting mainWindowPos.cx) -gt 0 ]] || fail "$how: the place was not taken as End takes it"
        fi
    done
}

# A stored place above the top right corner: the whole frame, title bar
# included, comes onto the screen, and End stores that place.
case_frame_clamp() {
    settings mainWindowPos.x=5000 mainWindowPos.y=790
    start_main_window
    sleep 1
    local extents left right top bottom cx cy cw ch
    extents=$(x xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"$extents"
    [[ ${top:-0} -gt 0 ]] || fail "openbox gave the window no title bar ($extents)"
    local info
    info=$(x xwininfo -id "$main")
    cx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") cy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    cw=$(sed -n 's/.*Width: *//p' <<<"$info") ch=$(sed -n 's/.*Height: *//p' <<<"$info")
    screenshot frame_clamp
    ((cy - top >= 0)) || fail "the title bar is above the screen: client at y $cy, title bar $top high"
    ((cx + cw + right <= 1280)) || fail "the frame passes the right edge: client at x $cx, $cw wide, border $right"
    press_until "$main" alt+e wait_exit "$started" 4 || fail "End did not end the program"
    local y height
    y=$(setting mainWindowPos.y) height=$(setting mainWindowPos.cy)
    ((height >= ch + top)) || fail "End stored a height of $height, the frame is $((ch + top + bottom))"
    ((y + height <= 800)) || fail "End stored y $y for a frame $height high"
}

# "Minimise at start" without a tray: mapped minimised from the first, never
# shown normal, at every start.
case_minimise_at_start() {
    settings minimizeAtStart=1
    local round w state seen
    for round in 1 2 3 4 5; do
        start_quillo
        w=
        for _ in $(seq 400); do
            w=$(x xdotool search --name "$main_title" 2>/dev/null | head -n1 || true)
            [[ -n $w ]] && break
            sleep 0.05
        done
        [[ -n $w ]] || fail "start $round: no main window"
        seen=
        for _ in $(seq 60); do
            state=$(x xprop -id "$w" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p')
            [[ -n $state ]] && seen+=" $state"
            x xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' && fail "start $round: the window was shown"
            sleep 0.025
        done
        [[ $seen == *Iconic* && $seen != *Normal* ]] || fail "start $round: WM_STATE was$seen"
        stop_quillo "$started"
    done
}

# F1 in the windows of the opening shows the help.
case_help_at_start() {
    local -a titles=("$old_event_title" '^Quillo! - Kommende Termine$')
    local i w
    for i in 0 1; do
        rm -f "$work/data/Quillo!.dat"
        if ((i == 0)); then
            settings
            event day=1 month=1 year=2000 hour=10 minute=0 text="Alt (x11 test)"
        else
            settings listAtStart=1
            event hour=3 minute=0 onSunday=1 onMonday=1 onTuesday=1 onWednesday=1 onThursday=1 onFriday=1 \
                onSaturday=1 text="Woche (x11 test)"
        fi
        start_quillo
        w=$(wait_window "${titles[i]}" 20) || fail "no window '${titles[i]}' at start"
        press_until "$w" F1 wait_window '^Quillo! - HELP$' 3 >/dev/null || fail "F1 in '${titles[i]}' showed no help"
        screenshot "help_at_start_$i"
        stop_quillo "$started"
    done
}

# Without seconds the title shows the time as soon as the window is there,
# not 58 s later.
case_first_tick() {
    settings clockInterval=58 language=0
    start_quillo
    wait_window '^Quillo! V1.5$|'"${main_title#^}" 20 >/dev/null || fail "no main window"
    main=$(wait_window "$main_title" 2) || fail "the title is '$(window_name "$(find_window '^Quillo!')")' after the window came up"
    stop_quillo "$started"
}

# Alt+F4 on the clock window: the window goes away before the list at exit,
# as after End; SIGTERM then ends the program from that list.
case_close_before_exit_list() {
    settings listAtExit=1
    event hour=3 minute=0 onSunday=1 onMonday=1 onTuesday=1 onWednesday=1 onThursday=1 onFriday=1 \
        onSaturday=1 text="Woche (x11 test)"
    start_main_window
    # A busy machine may lose the activation before the key: try again.
    local listed=
    for _ in 1 2 3 4 5; do
        [[ -n $(find_window "$main_title") ]] || break
        activate "$main"
        x xdotool key --clearmodifiers alt+F4
        wait_window '^Quillo! - Kommende Termine$' 4 >/dev/null && { listed=1; break; }
    done
    [[ -n $listed ]] || wait_window '^Quillo! - Kommende Termine$' 10 >/dev/null || fail "no list at exit after the close"
    sleep 0.3
    [[ -z $(find_window "$main_title") ]] || fail "the clock window stays on screen behind the list at exit"
    screenshot close_before_exit_list
    stop_quillo "$started"
    [[ $exit_rc -eq 0 ]] || fail "ended with $exit_rc"
}

# --- run ---------------------------------------------------------------------------

[[ $(type -t "case_$test_name") == function ]] || { echo "unknown case '$test_name'" >&2; exit 2; }
[[ -x $quillo ]] || fail "no program at $quillo"
[[ $test_name == end_signals ]] || start_display
"case_$test_name"
echo "PASS [$test_name]"
