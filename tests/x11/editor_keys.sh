#!/usr/bin/env bash
# Keys typed with xdotool into the real binary on an X server of its own
# (Xvfb with openbox):
#
#   text_new    79 characters typed into a new event are stored as 79 bytes
#   text_edit   79 characters typed over an event's text in edit mode, likewise
#   stacked     two message boxes up at once (two programs that fail to start
#               in the same minute): Return answers the one on top, then the
#               other, without a click
#
#   editor_keys.sh CASE QUILLO FIXTURE SCREENSHOT_DIR
#
# QUILLO_X11_KEEP=1 keeps the working directory afterwards.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE QUILLO FIXTURE SCREENSHOT_DIR" >&2; exit 2; }
test_name=editor_$1
quillo=$(realpath -- "$2") fixture=$(realpath -- "$3") shots=$(realpath -m -- "$4")

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag), '
list_title='^Quillo! - Terminübersicht$'
editor_title='^Quillo! - Termin editieren$'

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qkeys

keys() { x xdotool key --clearmodifiers --delay 60 "$@"; }

# 79 plain characters: the longest text an event holds.
long_text=$(printf 'Text%02d-' $(seq 1 9))
long_text=${long_text}$(printf '%*s' $((79 - ${#long_text})) '' | tr ' ' 'x')

open_list() {
    activate "$main"
    keys Return  # "~Termine" is the main window's default button
    list=$(wait_window "$list_title" 10) || fail "Return on the main window opened no event list"
    activate "$list"
}

# Types $long_text into the editor's text field, which has the focus, stores
# it with Return and checks the one record holds all 79 characters.
type_and_store() {
    x xdotool type "$long_text"
    sleep 0.3
    screenshot "$test_name"
    keys Return
    wait_gone "$editor_title" || fail "Return did not close the editor"
    local stored
    stored=$(records)
    [[ $(wc -l <<<"$stored") -eq 1 ]] || fail "not one record: $stored"
    [[ $stored == *" text=$long_text" ]] || fail "the record does not hold the 79 characters typed: $stored"
}

case_text_new() {
    settings language=0
    start_main_window
    open_list
    keys alt+n
    local editor
    editor=$(wait_window "$editor_title" 10) || fail "Alt+N in the list opened no editor"
    activate "$editor"
    # Ten tabs from the day spin: month, year, whole day, hour, minute, every
    # month, every year, sound, program start, text.
    keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
    type_and_store
}

case_text_edit() {
    settings language=0
    event day=12 month=5 year=2099 hour=14 minute=30 text="Zahnarzt"
    start_main_window
    open_list
    x xdotool mousemove --window "$list" 40 8 click 1  # the first line
    sleep 0.2
    keys Return
    local editor
    editor=$(wait_window "$editor_title" 10) || fail "Return on the line opened no editor"
    activate "$editor"
    keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab ctrl+a BackSpace
    type_and_store
}

case_stacked() {
    settings clockInterval=1
    event day=12 month=5 year=2026 hour=14 minute=30 startProgram=1 text="no-such-program-one"
    event day=12 month=5 year=2026 hour=14 minute=30 startProgram=1 text="no-such-program-two"
    FAKE_START="2026-05-12 14:29:57" start_main_window
    local count=0
    for _ in $(seq 200); do
        count=$(boxes | wc -l)
        ((count >= 2)) && break
        sleep 0.05
    done
    ((count == 2)) || fail "not two error boxes up at once: $count"
    sleep 0.5
    screenshot "$test_name"
    # No click, no activation: the keys go where the focus is.
    x xdotool key --clearmodifiers Return
    sleep 0.5
    count=$(boxes | wc -l)
    ((count == 1)) || fail "Return did not answer the box on top: $count boxes up"
    # The keyboard goes back to the box below, as a user sees it, before the next key.
    local left
    left=$(boxes)
    for _ in $(seq 40); do [[ $(x xdotool getwindowfocus 2>/dev/null) == "$left" ]] && break; sleep 0.05; done
    sleep 0.3
    x xdotool key --clearmodifiers Return
    wait_gone '^FEHLER / ERROR$' || fail "Return did not answer the second box (box $left, focus $(x xdotool getwindowfocus))"
    kill -0 "$started" 2>/dev/null || fail "the program ended"
}

# The program-start error boxes on the screen, one id a line.
boxes() { x xdotool search --onlyvisible --name '^FEHLER / ERROR$' 2>/dev/null || true; }

[[ $(type -t "case_$1") == function ]] || { echo "unknown case '$1'" >&2; exit 2; }
[[ -x $quillo ]] || fail "no program at $quillo"
start_display
"case_$1"
echo "PASS [$test_name]"
