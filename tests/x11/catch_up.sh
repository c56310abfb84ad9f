#!/usr/bin/env bash
# Quillo! under Xvfb when minutes are skipped: a process stopped across a due
# minute, its clock jumping forward and back (libfaketime reading the time
# from a file anew at every reading), and a start after time not running.
#
#   catch_up.sh CASE QUILLO FIXTURE SCREENSHOT_DIR
#
# Cases: stopped, jump_forward, jump_back, start_after_gap.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE QUILLO FIXTURE SCREENSHOT_DIR" >&2; exit 2; }
test_name=catch_up_$1
quillo=$(realpath -- "$2") fixture=$(realpath -- "$3") shots=$(realpath -m -- "$4")

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), '

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qcatch

# The program's clock: what the file says, until it is changed.
clock_at() { echo "$1" >"$work/clock"; }
FAKE_FILE=$work/clock

# Waits until the title shows the time $1 (hh:mm:ss).
wait_title_time() {
    for _ in $(seq 100); do
        [[ $(window_name "$main") == *" - $1" ]] && return 0
        sleep 0.1
    done
    fail "the title stayed '$(window_name "$main")', expected the time $1"
}

# Answers alerts titled $1 one after the other with Return until none comes
# for three seconds; prints how many there were.
answer_alerts() {
    local count=0 alert
    while alert=$(wait_window "$1" 3); do
        count=$((count + 1))
        sleep 0.3
        [[ $count -eq 1 ]] && screenshot "$test_name" >&2
        activate "$alert"
        x xdotool key --clearmodifiers Return
        for _ in $(seq 100); do [[ $(find_window "$1") != "$alert" ]] && break; sleep 0.05; done
        ((count < 10)) || break
    done
    echo "$count"
}

shown_on() { records | grep -c " lastDay=$1 lastMonth=$2 lastYear=$3 " || true; }

# --- cases ------------------------------------------------------------------------

# The process is stopped before the event's minute and continued after it:
# the first tick after the stop shows the alert.
case_stopped() {
    settings clockInterval=1
    event day=12 month=5 year=2026 hour=14 minute=30 text="Zahnarzt (stopped)"
    clock_at "2026-05-12 14:29:30"
    start_main_window
    wait_title_time 14:29:30
    kill -STOP "$started"
    clock_at "2026-05-12 14:31:10"
    sleep 1.5
    [[ -z $(find_window '^Quillo! - Event$') ]] || fail "an alert came while the program was stopped"
    kill -CONT "$started"
    local n
    n=$(answer_alerts '^Quillo! - Event$')
    [[ $n -eq 1 ]] || fail "$n alerts after the stop, expected 1"
    [[ $(shown_on 12 5 2026) -eq 1 ]] || fail "the event is not stamped: $(records)"
}

# The clock jumps three hours forward: every event of the gap alerts once,
# the one after the gap not.
case_jump_forward() {
    settings clockInterval=1
    event day=12 month=5 year=2026 hour=15 minute=0 text="A 15:00"
    event day=12 month=5 year=2026 hour=16 minute=30 warnHourBefore=1 text="B 16:30"
    event day=12 month=5 year=2026 hour=17 minute=45 text="C 17:45"
    event day=12 month=5 year=2026 hour=18 minute=30 text="D 18:30"
    clock_at "2026-05-12 14:50:00"
    start_main_window
    wait_title_time 14:50:00
    clock_at "2026-05-12 17:50:00"
    local n
    n=$(answer_alerts '^Quillo! - ')
    [[ $n -eq 3 ]] || fail "$n alerts for the three events of the gap (B's notice is not shown apart)"
    local list
    list=$(records)
    [[ $(grep -c ' lastDay=12 lastMonth=5 lastYear=2026 ' <<<"$list") -eq 3 ]] || fail "A, B and C not stamped: $list"
    grep -q 'lastDay=0 .*text=D 18:30' <<<"$list" || fail "D, after the gap, is stamped: $list"
}

# The clock jumps one hour back and comes forward again: the one-hour notice
# of 14:30 (which stamps nothing) does not come a second time.
case_jump_back() {
    settings clockInterval=1
    event day=12 month=5 year=2026 hour=15 minute=30 warnHourBefore=1 text="Besprechung 15:30"
    clock_at "2026-05-12 14:29:50"
    start_main_window
    wait_title_time 14:29:50
    clock_at "2026-05-12 14:30:05"
    local n
    n=$(answer_alerts '^Quillo! - ')
    [[ $n -eq 1 ]] || fail "$n alerts at 14:30, expected the one-hour notice"
    clock_at "2026-05-12 13:30:05"
    wait_title_time 13:30:05
    sleep 1.5
    clock_at "2026-05-12 14:30:05"
    wait_title_time 14:30:05
    n=$(answer_alerts '^Quillo! - ')
    [[ $n -eq 0 ]] || fail "the one-hour notice came again after the clock went back an hour"
}

# A start after a night not running: what fell due meanwhile alerts first,
# then comes the question about outdated events.
case_start_after_gap() {
    settings clockInterval=1
    event day=11 month=5 year=2026 hour=23 minute=0 text="Spät (start)"
    event day=10 month=5 year=2026 hour=9 minute=0 text="Alt (start)"
    mkdir -p "$work/home/.local/state/quillo"
    printf '2026-05-11 22:00\n' >"$work/home/.local/state/quillo/last-check"
    clock_at "2026-05-12 08:00:00"
    start_quillo
    local alert
    alert=$(wait_window '^Quillo! - Event$' 20) || fail "no alert for the event of the night within 20 s"
    [[ -z $(find_window '^Quillo! - Alten Termin') ]] || fail "the outdated-event question came before the alert"
    sleep 0.3
    screenshot "$test_name"
    activate "$alert"
    x xdotool key --clearmodifiers Return
    wait_gone '^Quillo! - Event$' || fail "the alert did not close on Return"
    wait_window '^Quillo! - Alten Termin' 20 >/dev/null || fail "no outdated-event question after the alert"
    [[ -z $(find_window '^Quillo! - Event$') ]] || fail "a second alert came (the event of 10.05. is older than the last check)"
    [[ $(cat "$work/home/.local/state/quillo/last-check") == "2026-05-12 08:00" ]] ||
        fail "the state file holds '$(cat "$work/home/.local/state/quillo/last-check")'"
}

# --- run ---------------------------------------------------------------------------

[[ $(type -t "case_$1") == function ]] || { echo "unknown case '$1'" >&2; exit 2; }
[[ -x $quillo ]] || fail "no program at $quillo"
start_display
"case_$1"
echo "PASS [$test_name]"
