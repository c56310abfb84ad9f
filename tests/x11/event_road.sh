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
here=$(dirname -- "$(realpath -- "$0")")
quillo=$(realpath -- "$1") fixture=$(realpath -- "$2") clipboard=$(realpath -- "$3") shots=$(realpath -m -- "$4")

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag), '
list_title='^Quillo! - Terminübersicht$'
editor_title='^Quillo! - Termin editieren$'
alert_title='^Quillo! - Event$'
text='Zahnarzt (x11 road)'

tmp_root=${TMPDIR:-/tmp}
(( ${#tmp_root} <= 40 )) || tmp_root=/tmp
work=$(mktemp -d "$tmp_root/qroad.XXXXXX")
mkdir -p "$work/data" "$work/home" "$work/run" "$shots"
chmod 700 "$work/run"
printf 'pcm.!default { type null }\n' >"$work/home/.asoundrc"

pids=()  # started processes, stopped last-started first
cleanup() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [[ -n ${QUILLO_X11_KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

fail() {
    echo "FAIL [event_road]: $*" >&2
    if [[ -n ${display:-} ]]; then
        import -display "$display" -window root "$shots/event_road-failure.png" 2>/dev/null &&
            echo "screen at failure: $shots/event_road-failure.png" >&2
        echo "windows:" >&2
        { x xdotool search --onlyvisible --name '.' 2>/dev/null || true; } | while read -r w; do
            echo "  $w $(x xdotool getwindowname "$w" 2>/dev/null || true)" >&2
        done
    fi
    echo "event file: $(records 2>/dev/null || true)" >&2
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; tail -n 30 "$log" >&2; }
    done
    exit 1
}

now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

x() { DISPLAY=$display "$@"; }

start_display() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
    pids+=($!)
    local number=
    for _ in $(seq 100); do
        number=$(head -n1 "$work/displayfd" 2>/dev/null || true)
        [[ $number =~ ^[0-9]+$ ]] && break
        kill -0 "${pids[-1]}" 2>/dev/null || fail "Xvfb did not start"
        sleep 0.1
    done
    [[ $number =~ ^[0-9]+$ ]] || fail "Xvfb gave no display number"
    display=:$number
    env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "openbox did not come up"
}

find_window() { x xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }

wait_window() {  # REGEX SECONDS -> window id
    local deadline=$(($(now_ms) + $2 * 1000)) id
    while (($(now_ms) < deadline)); do
        id=$(find_window "$1")
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

wait_gone() {  # REGEX
    for _ in $(seq 100); do [[ -z $(find_window "$1") ]] && return 0; sleep 0.05; done
    return 1
}

window_name() { x xdotool getwindowname "$1" 2>/dev/null || true; }

activate() {
    timeout 5 env DISPLAY="$display" xdotool windowactivate --sync "$1" >/dev/null 2>&1 ||
        x xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.2
}

keys() { x xdotool key --clearmodifiers --delay 60 "$@"; }

# Clicks at x, y of the window's client area.
click_at() { x xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.2; }

screenshot() { import -display "$display" -window root "$shots/$1.png" && echo "screenshot: $shots/$1.png"; }

records() { "$fixture" list "$work/data/Quillo!.dat"; }

faketime_lib() {
    local lib
    for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
               /usr/local/lib/faketime/libfaketime.so.1; do
        [[ -f $lib ]] && { echo "$lib"; return 0; }
    done
    return 1
}

# The program in its working directory, its clock starting at $1 and running on.
start_quillo() {
    local lib
    lib=$(faketime_lib) || fail "libfaketime not found"
    # As in quillo_x11.sh: libfaketime comes before the ASan runtime, whose
    # allocator must then not read the clock for its release-to-OS timer.
    local -a environment=(
        PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DISPLAY="$display"
        TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
        LD_PRELOAD="$lib" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1"
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-}"
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"
    )
    (cd "$work/data" && exec env -i "${environment[@]}" "$quillo") >>"$work/quillo.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# What the program last put on the clipboard.
clipboard_text() {
    env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        ASAN_OPTIONS=detect_leaks=0 timeout 10 "$clipboard" 2>>"$work/clipboard.log"
}

[[ -x $quillo ]] || fail "no program at $quillo"
start_display
"$fixture" settings "$work/data/Quillo!.cfg" listAtStart=0 listAtExit=0 clockInterval=1 language=0

# 14:29:05 leaves most of a minute to walk to OK before 14:30.
start_quillo "2026-05-12 14:29:05"
main=$(wait_window "$main_title" 20) || fail "no main window within 20 s"
sleep 0.5
kill -0 "$started" 2>/dev/null || fail "the program ended at start"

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
