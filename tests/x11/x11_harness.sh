# shellcheck shell=bash disable=SC2034,SC2154  # the caller's variables
# Sourced by the x11 test scripts: the real binary on an X server of its own
# (Xvfb with openbox), driven and read with xdotool, its clock set with
# libfaketime.
#
# The caller runs under `set -euo pipefail`, sets quillo, fixture and shots
# (the program, quillo_fixture and the screenshot folder), test_name (for
# messages and the failure screenshot) and main_title (the regex of the clock
# window's title once its first tick has put the date in), then calls
# begin_test PREFIX. Every run has its own working directory, HOME and
# XDG_RUNTIME_DIR (so the single-instance lock is its own), and stops every
# process it started on every way out. QUILLO_X11_KEEP=1 keeps the working
# directory (logs, files) for a look afterwards.

harness_dir=$(dirname -- "$(realpath -- "${BASH_SOURCE[0]}")")
# shellcheck source=tests/x11/xvfb.sh
source "$harness_dir/xvfb.sh"

# Creates the working directory $work (named PREFIX.XXXXXX) and sets up
# the stop of everything started.
begin_test() {
    # Event texts hold 79 characters: keep the paths that go into them short.
    local tmp_root=${TMPDIR:-/tmp}
    (( ${#tmp_root} <= 40 )) || tmp_root=/tmp
    work=$(mktemp -d "$tmp_root/$1.XXXXXX")
    mkdir -p "$work/data" "$work/home" "$work/run" "$work/tmp" "$shots"
    chmod 700 "$work/run" "$work/tmp"
    # Whatever the program plays goes nowhere.
    printf 'pcm.!default { type null }\n' >"$work/home/.asoundrc"
    trap cleanup EXIT
    trap 'exit 130' INT TERM HUP
}

pids=()  # started processes, stopped last-started first
cleanup() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        # An X server goes with its socket and lock file, even one the test
        # has killed.
        [[ -n ${xvfb_number_of[$pid]:-} ]] && { xvfb_stop "$pid"; continue; }
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [[ -n ${QUILLO_X11_KEEP:-} ]] || rm -rf "$work"
}

# Says what went wrong, shows the screen, the windows, the program's state,
# the event file and the logs, and ends the run with 1.
fail() {
    echo "FAIL [$test_name]: $*" >&2
    if [[ -n ${display:-} ]]; then
        import -display "$display" -window root "$shots/$test_name-failure.png" 2>/dev/null &&
            echo "screen at failure: $shots/$test_name-failure.png" >&2
        echo "windows:" >&2
        { x xdotool search --onlyvisible --name '.' 2>/dev/null || true; } | while read -r w; do
            echo "  $w $(window_name "$w")" >&2
        done
    fi
    if [[ -n ${started:-} ]]; then
        if kill -0 "$started" 2>/dev/null; then
            echo "the program runs: $(grep -E '^(State|Threads):' "/proc/$started/status" | tr '\n\t' '  ')" >&2
        else
            echo "the program has ended" >&2
        fi
    fi
    echo "event file: $(records 2>/dev/null || true)" >&2
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; tail -n 30 "$log" >&2; }
    done
    exit 1
}

now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

# --- X server and window manager -------------------------------------------

# Starts an X server of its own (on a number QUILLO_TEST_DISPLAYS allows),
# its screen XVFB_SCREEN (1280x800x24 unless set); its name (":N") goes into
# the variable named $1.
start_xvfb() {
    local -n out=$1
    local name
    xvfb_start name "$work/xvfb.log" -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp -noreset ||
        fail "$xvfb_error"
    pids+=("$xvfb_pid")
    out=$name
}

# The test's display with openbox on it: $display, and $xvfb_pid for a test
# that takes the server away.
start_display() {
    start_xvfb display
    env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    pids+=($!)
    # openbox names its check window early in its start and its theme and
    # work area late, when it is about to manage windows; a window mapped in
    # between may never be managed, so the later ones are waited for.
    for _ in $(seq 200); do
        x xprop -root _OB_THEME _NET_WORKAREA 2>/dev/null | grep -c -E '^(_OB_THEME|_NET_WORKAREA)\(' | grep -qx 2 &&
            return 0
        sleep 0.05
    done
    fail "openbox did not come up"
}

# The test's display without a window manager: nothing manages, decorates
# or stacks the program's windows but the program itself.
start_bare_display() { start_xvfb display; }

# Either of the two above, by name: openbox or none.
start_display_with() {
    case $1 in
    openbox) start_display ;;
    none) start_bare_display ;;
    *) fail "no window manager '$1'" ;;
    esac
}

# Splits the screen (started with XVFB_SCREEN twice as wide as high, e.g.
# 3840x1080x24) into two monitors side by side, as RandR reports them to Qt:
# the left one keeps the server's output, the right one has none.
split_monitors() {
    local size width height half
    size=$(x xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    width=${size%x*} height=${size#*x}
    half=$((width / 2))
    x xrandr --setmonitor left "$half/$((half * 254 / 960))x$height/$((height * 254 / 960))+0+0" screen >/dev/null ||
        fail "xrandr could not make the left monitor"
    x xrandr --setmonitor right "$half/$((half * 254 / 960))x$height/$((height * 254 / 960))+$half+0" none ||
        fail "xrandr could not make the right monitor"
    [[ $(x xrandr --listmonitors | head -n1) == "Monitors: 2" ]] ||
        fail "not two monitors: $(x xrandr --listmonitors)"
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

wait_gone() {  # REGEX
    for _ in $(seq 100); do [[ -z $(find_window "$1") ]] && return 0; sleep 0.05; done
    return 1
}

# Waits until a line of FILE matches the (extended) regex.
wait_line() {  # REGEX FILE SECONDS
    local deadline=$(($(now_ms) + $3 * 1000))
    while (($(now_ms) < deadline)); do
        grep -q -E -- "$1" "$2" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

window_name() { x xdotool getwindowname "$1" 2>/dev/null || true; }

activate() {
    timeout 5 env DISPLAY="$display" xdotool windowactivate --sync "$1" >/dev/null 2>&1 ||
        x xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.2
}

screenshot() { import -display "$display" -window root "$shots/$1.png" && echo "screenshot: $shots/$1.png"; }

# --- the program's files ----------------------------------------------------

settings() { "$fixture" settings "$work/data/Quillo!.cfg" listAtStart=0 listAtExit=0 "$@"; }
event() { "$fixture" event "$work/data/Quillo!.dat" "$@"; }
records() { "$fixture" list "$work/data/Quillo!.dat"; }

# --- the program -------------------------------------------------------------

faketime_lib() {
    local lib
    for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
               /usr/local/lib/faketime/libfaketime.so.1; do
        [[ -f $lib ]] && { echo "$lib"; return 0; }
    done
    return 1
}

# Starts the program in the working directory, in the background; its pid is
# in $started. FAKE_START (e.g. "2026-05-12 14:29:53") sets its clock, which
# then runs on from there. RUNTIME_DIR replaces the runtime directory (empty:
# none), DATA_DIR the working directory, ON_DISPLAY the display; TMPDIR is
# the test's own, so even the lock's fallback place is. FAKE_FILE instead of
# FAKE_START names a file that holds the clock's time ("2026-05-12 14:29:53"),
# read anew at every reading: the clock stands still there until the file is
# changed. QUILLO_ARGS (an array) are the program's arguments.
start_quillo() {
    local runtime=${RUNTIME_DIR-$work/run}
    local -a environment=(
        PATH="$PATH" HOME="$work/home" DISPLAY="${ON_DISPLAY:-$display}" TMPDIR="$work/tmp"
        TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}"
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$harness_dir/lsan.supp:print_suppressions=0"
    )
    [[ -n $runtime ]] && environment+=(XDG_RUNTIME_DIR="$runtime")
    if [[ -n ${FAKE_START:-} || -n ${FAKE_FILE:-} ]]; then
        local lib
        lib=$(faketime_lib) || fail "libfaketime not found"
        # In an ASan build libfaketime comes before the ASan runtime in the
        # library list, and its lazy set-up (mktime, hence malloc) must not run
        # inside ASan's allocator: the allocator reads the monotonic clock only
        # for its release-to-OS timer, so that timer is off.
        if [[ -n ${FAKE_FILE:-} ]]; then
            environment+=(FAKETIME_TIMESTAMP_FILE="$FAKE_FILE" FAKETIME_NO_CACHE=1)
        else
            environment+=(FAKETIME="@$FAKE_START")
        fi
        environment+=(LD_PRELOAD="$lib" FAKETIME_DONT_FAKE_MONOTONIC=1
                      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1")
    fi
    (cd "${DATA_DIR:-$work/data}" && exec env -i "${environment[@]}" "$quillo" ${QUILLO_ARGS[@]+"${QUILLO_ARGS[@]}"}) >>"$work/quillo.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# Starts the program and waits for its clock window ($main); fails on an
# error box at start (a missing help file, an unreadable settings file).
start_main_window() {
    start_quillo
    main=$(wait_window "$main_title" 20) || fail "no main window within 20 s"
    sleep 0.5
    [[ -z $(find_window '^FEHLER') ]] || fail "an error box came up at start"
    kill -0 "$started" 2>/dev/null || fail "the program ended at start"
}

# --- the saver ---------------------------------------------------------------

cover_title='^Quillo! - Screen Saver$'

find_cover() { find_window "$cover_title"; }
wait_cover() {  # SECONDS -> $cover
    cover=$(wait_window "$cover_title" "$1") || return 1
}

# The saver has ended: its window is gone from the server, not only unmapped.
expect_ended() {  # WHY
    for _ in $(seq 60); do
        x xwininfo -id "$cover" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    [[ -n $(find_cover) ]] && fail "$1: the saver still runs"
    fail "$1: the saver window was hidden but not destroyed"
}

# Starts the saver from the main window's context menu; $cover once mapped.
start_from_menu() {
    local _
    for _ in 1 2 3; do
        x xdotool mousemove --window "$main" 4 4 click 3
        sleep 0.5
        x xdotool key r
        wait_cover 3 && return 0
        x xdotool key Escape
    done
    fail "the context menu item '~Random Screen-Saver' started no saver"
}

# The window of the root that holds window $1 (its frame, under a window
# manager).
top_level_of() {
    local w=$1 parent root
    root=$(x xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    while :; do
        parent=$(x xwininfo -children -id "$w" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [[ -z $parent || $((parent)) -eq $((root)) ]] && break
        w=$parent
    done
    echo $((w))
}
