#!/usr/bin/env bash
# Quillo! among the desktop's things, on the real binary under Xvfb with
# openbox (x11_harness.sh):
#
#   desktop.sh CASE QUILLO FIXTURE SCREENSHOT_DIR
#
# Cases: data_dir_fresh, data_dir_existing, autostart, tray_menu, tray_later,
# second_start_raises.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE QUILLO FIXTURE SCREENSHOT_DIR" >&2; exit 2; }
test_name=$1
quillo=$(realpath -- "$2") fixture=$(realpath -- "$3") shots=$(realpath -m -- "$4")

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), '

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qdesk

# The program's environment has HOME=$work/home and no XDG_* but the runtime
# directory: these are the folders it uses.
default_data=$work/home/.local/share/quillo
autostart_file=$work/home/.config/autostart/quillo.desktop

exit_rc=
wait_exit() {  # PID SECONDS -> $exit_rc
    for _ in $(seq $(($2 * 10))); do
        kill -0 "$1" 2>/dev/null || { exit_rc=0; wait "$1" || exit_rc=$?; return 0; }
        sleep 0.1
    done
    return 1
}

stop_quillo() {  # PID
    kill -TERM "$1" 2>/dev/null || true
    wait_exit "$1" 20 || fail "the program did not end on SIGTERM"
}

# Waits until the command succeeds, up to $1 tenths of a second.
within() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
    return 1
}

visible() { x xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
active_is() { [[ $(x xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
gone() { ! visible "$1"; }

# Opens the main window's context menu and picks its entry number $1 (1 the
# first) with the keyboard.
context_menu_entry() {
    local n=$1 shot=${2:-}
    activate "$main"
    x xdotool mousemove --window "$main" 40 5 click 3
    sleep 0.7
    [[ -n $shot ]] && screenshot "$shot"
    for _ in $(seq "$n"); do x xdotool key Down; sleep 0.1; done
    x xdotool key Return
    sleep 0.5
}

# Starts the program from $work with the arguments given and waits for its
# window.
start_with() {
    QUILLO_ARGS=("$@")
    DATA_DIR=$work start_main_window
    QUILLO_ARGS=()
}

# --- cases ---------------------------------------------------------------------

# --data-dir without a folder: the default one is made, private, with an empty
# event file, and the program starts there without an error box; a folder named
# in the option is made the same way.
case_data_dir_fresh() {
    start_with --data-dir
    [[ -f $default_data/Quillo!.dat && ! -s $default_data/Quillo!.dat ]] ||
        fail "no empty event file in the new data folder: $(ls -la "$default_data" 2>&1)"
    [[ $(stat -c %a "$default_data") == 700 && $(stat -c %a "$work/home/.local/share") == 700 ]] ||
        fail "the new folders are not private: $(stat -c '%a %n' "$default_data" "$work/home/.local/share")"
    [[ -e $default_data/.Quillo!.lock && ! -e $work/.Quillo!.lock ]] || fail "the program does not work in its data folder"
    stop_quillo "$started"
    [[ -s $default_data/Quillo!.cfg ]] || fail "the settings were not written into the data folder"

    local own="$work/my data/quillo"
    start_with --data-dir "$own"
    [[ -f $own/Quillo!.dat && ! -s $own/Quillo!.dat ]] || fail "no empty event file in $own"
    stop_quillo "$started"
}

# A data folder that is there is used as it is: no event file is added to one
# without, the events of one with are kept byte for byte.
case_data_dir_existing() {
    mkdir -p "$default_data"
    "$fixture" settings "$default_data/Quillo!.cfg" listAtStart=0 listAtExit=0
    start_with --data-dir
    stop_quillo "$started"
    [[ ! -e $default_data/Quillo!.dat ]] || fail "an event file was added to an existing folder"

    "$fixture" event "$default_data/Quillo!.dat" text=Kaffee day=5 month=3 year=2030 hour=10 minute=0
    local before
    before=$(sha256sum <"$default_data/Quillo!.dat")
    start_with --data-dir
    stop_quillo "$started"
    [[ $(sha256sum <"$default_data/Quillo!.dat") == "$before" ]] || fail "the existing event file changed"
}

# "Beim Anmelden starten" in the context menu writes the autostart entry for
# this program and its data folder; after a restart the menu shows it set,
# so choosing it again removes the entry.
case_autostart() {
    start_with --data-dir
    [[ ! -e $autostart_file ]] || fail "start at login is on before it was chosen"
    context_menu_entry 2 context_menu
    within 30 test -f "$autostart_file" || fail "no autostart entry after 'Beim Anmelden starten'"
    grep -qx "Exec=$quillo --data-dir" "$autostart_file" || fail "wrong Exec line: $(cat "$autostart_file")"
    desktop-file-validate "$autostart_file" || fail "the autostart entry is not a valid desktop entry"
    stop_quillo "$started"
    [[ -f $autostart_file ]] || fail "the autostart entry went with the program"

    start_with --data-dir
    context_menu_entry 2 context_menu_after_restart
    within 30 test ! -e "$autostart_file" || fail "choosing the set item again did not remove the entry"
    stop_quillo "$started"
}

# Puts a tray on the display; the tray icon's window goes into $icon.
start_tray() {
    env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" \
        trayer --edge top --align right --widthtype pixel --width 64 --heighttype pixel --height 32 \
        --SetDockType true --expand false >>"$work/trayer.log" 2>&1 &
    pids+=($!)
    within 50 x xdotool search --onlyvisible --class trayer >/dev/null 2>&1 || fail "trayer did not come up"
}

# The icon: the program's window that the tray has taken in.
find_icon() {
    local w info
    for w in $(x xdotool search --class quillo 2>/dev/null); do
        info=$(x xwininfo -id "$w" 2>/dev/null) || continue
        grep -q 'Map State: IsViewable' <<<"$info" || continue
        (($(sed -n 's/^ *Width: //p' <<<"$info") <= 32)) || continue
        (($(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info") < 32)) && { echo "$w"; return 0; }
    done
    return 1
}

# Closes dialog $1 (title $2) with its "~Ok" button.
close_with_ok() {
    for _ in 1 2 3; do
        activate "$1"
        x xdotool key --clearmodifiers alt+o
        within 30 gone "$2" && return 0
    done
    return 1
}

# Picks tray menu entry $1 (1 the first) with the keyboard.
tray_menu_entry() {
    local n=$1 shot=${2:-}
    x xdotool mousemove --window "$icon" 11 15 click 3
    sleep 0.7
    [[ -n $shot ]] && screenshot "$shot"
    for _ in $(seq "$n"); do x xdotool key Down; sleep 0.1; done
    x xdotool key Return
    sleep 0.3
}

# The tray menu's commands: the event list, the calendar, the help, the login
# switch and End, in German and in English; a left click on the icon minimises the
# window in front and brings it back.
case_tray_menu() {
    start_tray
    local language
    for language in 0 1; do
        settings language=$language
        rm -f "$autostart_file"
        start_main_window
        local program=$started
        icon=
        within 50 find_icon >/dev/null && icon=$(find_icon)
        [[ -n $icon ]] || fail "no tray icon"
        local list='^Quillo! - (Terminübersicht|Event overview)$' calendar='^Quillo! - (Kalender|Calendar)$'

        tray_menu_entry 1 "tray_menu_$language"
        local w
        w=$(wait_window "$list" 10) || fail "language $language: 'Termine' opened no event list"
        close_with_ok "$w" "$list" || fail "the event list did not close"

        tray_menu_entry 2
        w=$(wait_window "$calendar" 10) || fail "language $language: 'Kalender' opened no calendar"
        close_with_ok "$w" "$calendar" || fail "the calendar did not close"

        tray_menu_entry 4
        w=$(wait_window '^Quillo! - HELP$' 10) || fail "language $language: 'Hilfe' from the tray opened no help"
        activate "$w"
        x xdotool key Escape
        within 30 gone '^Quillo! - HELP$' || fail "the help window did not close"

        tray_menu_entry 6
        within 30 test -f "$autostart_file" || fail "language $language: the tray's login switch wrote no entry"

        # The window in front goes down on a left click and comes back on the next.
        activate "$main"
        x xdotool mousemove --window "$icon" 11 15 click 1
        within 50 gone "$main_title" || fail "a left click on the icon did not minimise the window in front"
        x xdotool mousemove --window "$icon" 11 15 click 1
        within 50 visible "$main_title" || fail "a left click on the icon did not bring the window back"
        within 50 active_is "$main" || fail "the window came back but is not active"

        tray_menu_entry 7
        wait_exit "$program" 20 || fail "language $language: 'Ende' from the tray did not end the program"
        [[ $exit_rc -eq 0 ]] || fail "the program ended with $exit_rc after 'Ende'"
    done
}

# A tray that comes up after the program (a panel started later at login)
# takes its icon all the same.
case_tray_later() {
    settings
    start_main_window
    sleep 1
    start_tray
    within 100 find_icon >/dev/null || fail "no icon in a tray started after the program"
    icon=$(find_icon)
    tray_menu_entry 1
    wait_window '^Quillo! - Terminübersicht$' 10 >/dev/null || fail "the late icon's menu opened no event list"
}

# A second start is refused and brings the running copy's window back to the
# front, here from minimised.
case_second_start_raises() {
    settings
    start_main_window
    local first=$started
    x xdotool windowminimize "$main"
    within 50 gone "$main_title" || fail "the window could not be minimised"
    start_quillo
    local second=$started box
    box=$(wait_window '^FEHLER / ERROR$' 20) || fail "the second copy showed no 'FEHLER / ERROR' box"
    activate "$box"
    x xdotool key Return
    wait_exit "$second" 10 || fail "the second copy did not end after its box"
    [[ $exit_rc -eq 1 ]] || fail "the second copy ended with $exit_rc, expected 1"
    within 50 visible "$main_title" || fail "the running copy's window did not come back"
    within 50 active_is "$main" || fail "the running copy's window is not the active one"
    screenshot second_start_raised
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    stop_quillo "$first"
}

start_display
"case_$test_name"
echo "ok $test_name"
