#!/usr/bin/env bash
# The road of one event, walked as a user walks it, with the real binary on an
# X server of its own (Xvfb with openbox), its clock set with libfaketime:
# the main window's "Termine" opens the list, New opens the editor, a text
# and the next minute go in, OK stores the event; at that minute the alert
# comes up above the list, "Delete event" marks the record in the file, and
# the list, refilled, shows it as an event to be deleted.
#
#   event_road.sh QUILLO FIXTURE CLIPBOARD SCREENSHOT_DIR
#
# FIXTURE writes and reads the program's files (quillo_fixture); CLIPBOARD
# prints the text of the X clipboard, where Ctrl+C in the list puts the
# current line. QUILLO_X11_KEEP=1 keeps the working directory afterwards.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 QUILLO FIXTURE CLIPBOARD SCREENSHOT_DIR" >&2; exit 2; }
test_name=event_road
quillo=$(realpath -- "$1") fixture=$(realpath -- "$2") clipboard=$(realpath -- "$3") shots=$(realpath -m -- "$4")

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag), '
list_title='^Quillo! - Terminübersicht$'
editor_title='^Quillo! - Termin editieren$'
alert_title='^Quillo! - Event$'
text='Zahnarzt (x11 road)'

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qroad

keys() { x xdotool key --clearmodifiers --delay 60 "$@"; }

# Clicks at x, y of the window's client area.
click_at() { x xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.2; }

# What the program last put on the clipboard.
clipboard_text() {
    env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        ASAN_OPTIONS=detect_leaks=0 timeout 10 "$clipboard" 2>>"$work/clipboard.log"
}

[[ -x $quillo ]] || fail "no program at $quillo"
start_display
settings clockInterval=1 language=0

# 14:29:05 leaves most of a minute to walk to OK before 14:30.
FAKE_START="2026-05-12 14:29:05" start_main_window

# "~Termine" is the main window's default button.
activate "$main"
keys Return
list=$(wait_window "$list_title" 10) || fail "Return on the main window opened no event list"
activate "$list"
keys alt+n
editor=$(wait_window "$editor_title" 10) || fail "Alt+N in the list opened no editor"
activate "$editor"
# The day spin has the focus. Five tabs on, past month, year, the whole-day
# box and the hour, is the minute: one up is the next minute. Five more, past
# the every-month, every-year, sound and program-start boxes, is the text.
keys Tab Tab Tab Tab Tab Up Tab Tab Tab Tab Tab
x xdotool type --delay 40 "$text"
sleep 0.3
screenshot event_road-editor
before_ok=$(window_name "$main")
keys Return
wait_gone "$editor_title" || fail "Return did not close the editor"
[[ $before_ok =~ \ 14:29:[0-5][0-9]$ ]] || fail "OK came too late, at '$before_ok'"
stored=$(records)
[[ $(wc -l <<<"$stored") -eq 1 ]] || fail "not one record: $stored"
[[ $stored =~ ^day=12\ month=5\ year=2026\ hour=14\ minute=30\ .*\ deleted=0\ .*\ text=Zahnarzt\ \(x11\ road\)$ ]] ||
    fail "the record is not today at 14:30 with the text typed: $stored"

alert=$(wait_window "$alert_title" 60) || fail "no alert within a minute"
title=$(window_name "$main")
[[ $title =~ ^Dienstag,\ 12\.05\.2026\ -\ 14:30:[0-5][0-9]$ ]] || fail "the alert came at '$title'"
sleep 0.3
screenshot event_road-alert
activate "$alert"
keys alt+l  # "Termin aus Datenbank ~löschen"
wait_gone "$alert_title" || fail "Alt+L did not close the alert"
marked=
for _ in $(seq 50); do
    records | grep -q ' deleted=1 ' && { marked=1; break; }
    sleep 0.1
done
[[ -n $marked ]] || fail "the record is not marked deleted: $(records)"

# The list is still open. Return on its line opens the editor, which closes
# at once for a marked record; the list is refilled from the file.
[[ $(find_window "$list_title") == "$list" ]] || fail "the event list did not stay open"
activate "$list"
click_at "$list" 40 8
keys Return
sleep 0.5
[[ -z $(find_window "$editor_title") ]] || fail "an editor stayed open for the marked record"
click_at "$list" 40 8
keys ctrl+c
line=$(clipboard_text) || true
screenshot event_road-list
[[ $line == '**.**.**** **:** Eintrag wird gelöscht!' ]] || fail "the list's line reads '$line'"
kill -0 "$started" 2>/dev/null || fail "the program ended"
echo "PASS [event_road]"
