#!/usr/bin/env bash
# Quillo! end to end: the real binary on an X server of its own (Xvfb with
# openbox), driven and read with xdotool, its clock set with libfaketime.
#
#   quillo_x11.sh CASE QUILLO FIXTURE SCREENSHOT_DIR
#
# Cases: title, title_english, second_instance, alert, program_start.
# Every case has its own X server, working directory, HOME and
# XDG_RUNTIME_DIR (so the single-instance lock is its own), and stops every
# process it started on every way out. QUILLO_X11_KEEP=1 keeps the working
# directory (logs, files) for a look afterwards.
set -euo pipefail

[[ $# -eq 4 ]] || { echo "usage: $0 CASE QUILLO FIXTURE SCREENSHOT_DIR" >&2; exit 2; }
case_name=$1
here=$(dirname -- "$(realpath -- "$0")")
quillo=$(realpath -- "$2") fixture=$(realpath -- "$3") shots=$(realpath -m -- "$4")

# The clock window, once its first tick has put the date into the title.
main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), '

# Event texts hold 79 characters: keep the paths that go into them short.
tmp_root=${TMPDIR:-/tmp}
(( ${#tmp_root} <= 40 )) || tmp_root=/tmp
work=$(mktemp -d "$tmp_root/qx11.XXXXXX")
mkdir -p "$work/data" "$work/home" "$work/run" "$shots"
chmod 700 "$work/run"
# Whatever the program plays goes nowhere.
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
    echo "FAIL [$case_name]: $*" >&2
    if [[ -n ${display:-} ]]; then
        import -display "$display" -window root "$shots/$case_name-failure.png" 2>/dev/null &&
            echo "screen at failure: $shots/$case_name-failure.png" >&2
        echo "windows:" >&2
        { DISPLAY=$display xdotool search --onlyvisible --name '.' 2>/dev/null || true; } | while read -r w; do
            echo "  $w $(DISPLAY=$display xdotool getwindowname "$w" 2>/dev/null || true)" >&2
        done
    fi
    if [[ -n ${started:-} ]]; then
        if kill -0 "$started" 2>/dev/null; then
            echo "the program runs: $(grep -E '^(State|Threads):' "/proc/$started/status" | tr '\n\t' '  ')" >&2
        else
            echo "the program has ended" >&2
        fi
    fi
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; tail -n 30 "$log" >&2; }
    done
    exit 1
}

now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

# --- X server and window manager -------------------------------------------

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
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "openbox did not come up"
}

x() { DISPLAY=$display "$@"; }

# First visible window whose name matches the (extended, case-blind) regex.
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

window_name() { x xdotool getwindowname "$1" 2>/dev/null || true; }

# Activates the window and presses Return in it.
press_return() {
    timeout 5 env DISPLAY="$display" xdotool windowactivate --sync "$1" >/dev/null 2>&1 ||
        x xdotool windowfocus "$1" 2>/dev/null || true
    x xdotool key --clearmodifiers Return
}

screenshot() { import -display "$display" -window root "$shots/$1.png" && echo "screenshot: $shots/$1.png"; }

# --- the program ---------------------------------------------------------------

faketime_lib() {
    local lib
    for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
               /usr/local/lib/faketime/libfaketime.so.1; do
        [[ -f $lib ]] && { echo "$lib"; return 0; }
    done
    return 1
}

settings() { "$fixture" settings "$work/data/Quillo!.cfg" listAtStart=0 listAtExit=0 "$@"; }
event() { "$fixture" event "$work/data/Quillo!.dat" "$@"; }

# Starts the program in the working directory, in the background; its pid is
# in $started. FAKE_START (e.g. "2026-05-12 14:29:53") sets its clock, which
# then runs on from there.
start_quillo() {
    local -a environment=(
        PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DISPLAY="$display"
        TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}"
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"
    )
    if [[ -n ${FAKE_START:-} ]]; then
        local lib
        lib=$(faketime_lib) || fail "libfaketime not found"
        # In an ASan build libfaketime comes before the ASan runtime in the
        # library list, and its lazy set-up (mktime, hence malloc) must not run
        # inside ASan's allocator: the allocator reads the monotonic clock only
        # for its release-to-OS timer, so that timer is off.
        environment+=(LD_PRELOAD="$lib" FAKETIME="@$FAKE_START" FAKETIME_DONT_FAKE_MONOTONIC=1
                      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1")
    fi
    (cd "$work/data" && exec env -i "${environment[@]}" "$quillo") >>"$work/quillo.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# Starts the program and waits for its clock window; fails on an error box
# at start (a missing help file, an unreadable settings file).
start_main_window() {
    start_quillo
    main=$(wait_window "$main_title" 20) || fail "no main window within 20 s"
    sleep 0.5
    [[ -z $(find_window '^FEHLER') ]] || fail "an error box came up at start"
    kill -0 "$started" 2>/dev/null || fail "the program ended at start"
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

# English on a fixed Tuesday. (Without seconds the first tick, and with it
# the first dated title, comes 58 s after the start.)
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
    for _ in $(seq 50); do [[ -z $(find_window '^Quillo! - Event$') ]] && break; sleep 0.1; done
    [[ -z $(find_window '^Quillo! - Event$') ]] || fail "the alert did not close on Return"
    local stamped=
    for _ in $(seq 50); do
        "$fixture" list "$work/data/Quillo!.dat" | grep -q ' deleted=0 lastDay=12 lastMonth=5 lastYear=2026 ' &&
            { stamped=1; break; }
        sleep 0.1
    done
    [[ -n $stamped ]] || fail "the event file does not record the alert: $("$fixture" list "$work/data/Quillo!.dat")"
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
    for _ in $(seq 50); do [[ -z $(find_window '^FEHLER / ERROR$') ]] && break; sleep 0.1; done
    [[ -z $(find_window '^FEHLER / ERROR$') ]] || fail "the error box did not close on Return"
    local records
    records=$("$fixture" list "$work/data/Quillo!.dat")
    [[ $(grep -c ' deleted=0 lastDay=12 lastMonth=5 lastYear=2026 ' <<<"$records") -eq 2 ]] ||
        fail "both events stay, marked as shown today: $records"
    kill -0 "$started" 2>/dev/null || fail "the program ended"
}

# --- run ---------------------------------------------------------------------------

[[ $(type -t "case_$case_name") == function ]] || { echo "unknown case '$case_name'" >&2; exit 2; }
[[ -x $quillo ]] || fail "no program at $quillo"
start_display
"case_$case_name"
echo "PASS [$case_name]"
