#!/usr/bin/env bash
# The real program exchanges calendars with no display at all: Qt is told to
# use X11, which is not there, so any window system start would fail.
#   ics_without_display.sh QUILLO
set -euo pipefail
quillo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb TZ=Europe/Berlin "$quillo" "$@"; }

run --export-ics - >empty.ics
grep -q '^BEGIN:VCALENDAR' empty.ics
[[ ! -e Quillo!.dat ]]

printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Kaffee\r\nDTSTART:20270105T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' |
    run --import-ics -
[[ $(stat -c %s Quillo!.dat) -eq 168 ]]

run --export-ics out.ics
grep -q '^SUMMARY:Kaffee' out.ics

status=0
printf 'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n' | run --import-ics - 2>err.txt || status=$?
[[ $status -eq 2 ]]
grep -q -- '-:2: ' err.txt
[[ $(stat -c %s Quillo!.dat) -eq 168 ]]
echo "ok"
