#!/usr/bin/env bash
# Quillo! end to end: the real binary on an X server of its own (Xvfb with
# openbox), driven and read with xdotool, its clock set with libfaketime.
#
#   quillo_x11.sh CASE QUILLO FIXTURE SCREENSHOT_DIR
#
# Cases: title, title_english, second_instance, alert, program_start.
# Every case has its own X server and working directory (x11_harness.sh).
# QUILLO_X11_KEEP=1 keeps the working directory (logs, files) for a look
# afterwards.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE QUILLO FIXTURE SCREENSHOT_DIR" >&2; exit 2; }
test_name=$1
quillo=$(realpath -- "$2") fixture=$(realpath -- "$3") shots=$(realpath -m -- "$4")

# The clock window, once its first tick has put the date into the title.
main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), '

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qx11

# Activates the window and presses Return in it.
press_return() {
    activate "$1"
    x xdotool key --clearmodifiers Return
}

# Waits until the title shows a second other than $1's.
wait_title_change() {
    local first=$1 name
    for _ in $(seq 40); do
        name=$(window_name "$main")
        [[ -n $name && $name != "$first" ]] && return 0
        sleep 0.1
    done
    fail "the title stayed '$first'"
}

# --- cases -----------------------------------------------------------------------

# German, seconds shown, real clock: weekday and date of today, and the clock runs.
case_title() {
    settings clockInterval=1 language=0
    local -a names=(Sonntag Montag Dienstag Mittwoch Donnerstag Freitag Samstag)
    local before after
    before="${names[$(TZ=Europe/Berlin date +%w)]}, $(TZ=Europe/Berlin date +%d.%m.%Y)"
    start_main_window
    local title
    title=$(window_name "$main")
    after="${names[$(TZ=Europe/Berlin date +%w)]}, $(TZ=Europe/Berlin date +%d.%m.%Y)"
    [[ $title =~ ^(.*)\ -\ [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$ ]] || fail "title '$title' is not 'Weekday, dd.mm.yyyy - hh:mm:ss'"
    [[ ${BASH_REMATCH[1]} == "$before" || ${BASH_REMATCH[1]} == "$after" ]] || fail "title '$title' is not of '$after'"
    wait_title_change "$title"
    screenshot title
}

# English on a fixed Tuesday.
case_title_english() {
    settings clockInterval=1 language=1
    FAKE_START="2026-12-22 01:23:40" start_main_window
    local title
    title=$(window_name "$main")
    [[ $title =~ ^Tuesday,\ 22\.12\.2026\ -\ 01:2[34]:[0-5][0-9]$ ]] ||
        fail "title '$title', expected 'Tuesday, 22.12.2026 - 01:23:..'"
}

# A second copy on the same desktop says so and ends with 1; the first runs on.
# A copy that was killed leaves no lock behind.
case_second_instance() {
    settings
    start_main_window
    local first=$started box title
    start_quillo
    local second=$started
    box=$(wait_window '^FEHLER / ERROR$' 20) || fail "the second copy showed no 'FEHLER / ERROR' box"
    screenshot second_instance
    press_return "$box"
    local rc=
    for _ in $(seq 100); do
        kill -0 "$second" 2>/dev/null || { rc=0; wait "$second" || rc=$?; break; }
        sleep 0.1
    done
    [[ -n $rc ]] || fail "the second copy did not end after its box was answered"
    [[ $rc -eq 1 ]] || fail "the second copy ended with $rc, expected 1"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended too"
    title=$(window_name "$main")
    [[ $title =~ $main_title ]] || fail "the first copy's window is gone"
    wait_title_change "$title"

    kill -9 "$first"
    wait "$first" 2>/dev/null || true
    start_main_window
}

# A one-time event at 14:30: the alert comes at 14:30 of the program's clock,
# not before, and answering it records the day in the event file.
case_alert() {
    settings clockInterval=1
    event day=12 month=5 year=2026 hour=14 minute=30 text="Zahnarzt (x11 test)"
    FAKE_START="2026-05-12 14:29:53" start_main_window
    screenshot main_window
    local alert title
    alert=$(wait_window '^Quillo! - Event$' 20) || fail "no alert within 20 s of the clock window"
    title=$(window_name "$main")
    [[ $title =~ ^Dienstag,\ 12\.05\.2026\ -\ 14:30:[0-5][0-9]$ ]] || fail "the alert came at '$title'"
    sleep 0.3
    screenshot alert
    press_return "$alert"
    wait_gone '^Quillo! - Event$' || fail "the alert did not close on Return"
    local stamped=
    for _ in $(seq 50); do
        records | grep -q ' deleted=0 lastDay=12 lastMonth=5 lastYear=2026 ' &&
            { stamped=1; break; }
        sleep 0.1
    done
    [[ -n $stamped ]] || fail "the event file does not record the alert: $(records)"
    sleep 1.5
    [[ -z $(find_window '^Quillo! - ') ]] || fail "the alert came again in the same minute"
    kill -0 "$started" 2>/dev/null || fail "the program ended after the alert"
}

# Two program-start events at 14:30: an absolute path starts at that minute,
# with no alert; "x; touch marker" names no program and goes to no shell.
case_program_start() {
    settings clockInterval=1
    cat >"$work/starter.sh" <<EOF
#!/bin/sh
echo started >"$work/started"
EOF
    chmod +x "$work/starter.sh"
    event day=12 month=5 year=2026 hour=14 minute=30 startProgram=1 text="$work/starter.sh"
    event day=12 month=5 year=2026 hour=14 minute=30 startProgram=1 text="x; touch marker"
    FAKE_START="2026-05-12 14:29:53" start_main_window
    local title box
    for _ in $(seq 400); do [[ -e $work/started ]] && break; sleep 0.05; done
    [[ -e $work/started ]] || fail "$work/starter.sh was not started within 20 s of the clock window"
    title=$(window_name "$main")
    [[ $title =~ ^Dienstag,\ 12\.05\.2026\ -\ 14:30:[0-5][0-9]$ ]] || fail "the program started at '$title'"
    box=$(wait_window '^FEHLER / ERROR$' 10) || fail "no 'FEHLER / ERROR' box for 'x; touch marker'"
    screenshot program_start_failure
    sleep 1
    [[ -z $(find_window '^Quillo! - ') ]] || fail "a program-start event showed an alert"
    [[ -z $(find "$work" -name marker -print -quit) ]] || fail "'x; touch marker' ran through a shell"
    press_return "$box"
    wait_gone '^FEHLER / ERROR$' || fail "the error box did not close on Return"
    local records
    records=$(records)
    [[ $(grep -c ' deleted=0 lastDay=12 lastMonth=5 lastYear=2026 ' <<<"$records") -eq 2 ]] ||
        fail "both events stay, marked as shown today: $records"
    kill -0 "$started" 2>/dev/null || fail "the program ended"
}

# --- run ---------------------------------------------------------------------------

[[ $(type -t "case_$test_name") == function ]] || { echo "unknown case '$test_name'" >&2; exit 2; }
[[ -x $quillo ]] || fail "no program at $quillo"
start_display
"case_$test_name"
echo "PASS [$test_name]"
