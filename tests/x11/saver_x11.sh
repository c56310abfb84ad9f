#!/usr/bin/env bash
# The screen saver of the real binary under Xvfb, driven with xdotool, with
# openbox or without a window manager (x11_harness.sh):
#
#   saver_x11.sh CASE WM QUILLO FIXTURE KEY_LOGGER SCREENSHOT_DIR
#
# WM is openbox or none. Cases:
#   idle_start     no input for a minute (saverIdleMinutes 1) starts the saver
#   block_corner   ... but not while the pointer rests on the block corner
#   full_screen    ... nor while a full-screen window of another program is in front
#   corner_start   the pointer on the activate corner starts it at once; a key
#                  ends it and the pointer jumps off the corner
#   keys           Shift, Ctrl, Alt, an arrow, a function key and a release
#                  leave it running, a character key ends it
#   pointer        clicks without movement leave it running, one pel ends it
#   password       a wrong password keeps it running, the right one ends it
#   locked         another program's window gets no key and cannot come
#                  forward while the saver runs, and gets keys again after
#   locked_prompt  ... nor take the keys from the password prompt
#   mouse_focus    with mouseFocus 1 the window under the pointer gets the focus
#   two_monitors   both monitors of a screen split in two are covered, also
#                  after the screen shrank and grew again
#   flying         Flying leaves the main window where it stood
#   crash_segv, crash_kill
#                  the program dies while locked: the screen stays covered and
#                  black, the grabs held, no key reaches another window; the
#                  password unlocks
#   hang           while the program is stopped the password unlocks and a
#                  window mapped meanwhile stays below; the program goes on
#                  with the saver ended
#   lock_killed    the lock dies: the program ends the saver and says so
#   fake_lock      while another program holds the keyboard no prompt comes
#                  and nothing typed counts; the cover says so; the lock
#                  takes over once the keyboard is free
#   unmap          another client unmaps the cover: mapped and grabbed again
#                  within 100 ms
#   raise, raise_often
#                  a window that maps raised and raises itself at once, or
#                  every 20 ms, is never above the cover 100 ms in a row
#   typeahead      a password typed at once onto the locked screen unlocks
#   compose        a password with an accent typed with a dead key unlocks
#   paste          Ctrl+V, Shift+Insert and a middle click paste nothing
#   delays         after a wrong password the prompt comes again after 1 s,
#                  after the second after 2 s
#
# Program coordinates count from the lower left of the screen, X's from the
# top left: (px, py) is X's (px, HEIGHT-1-py). QUILLO_X11_KEEP=1 keeps the
# working directory afterwards.
set -euo pipefail

[[ $# -eq 6 ]] || { echo "usage: $0 CASE WM QUILLO FIXTURE KEY_LOGGER SCREENSHOT_DIR" >&2; exit 2; }
case_name=$1 wm=$2
test_name=saver_${1}_$2
quillo=$(realpath -- "$3") fixture=$(realpath -- "$4") key_logger=$(realpath -- "$5") shots=$(realpath -m -- "$6")
# The other test programs of the same build.
probe=$(dirname -- "$key_logger")/lock_probe clipboard=$(dirname -- "$key_logger")/clipboard_text

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag), '
prompt_title='^Quillo! - Passwort$'
logger_title='^Fremdes Fenster$'

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qsaver

width=1280 height=800

# The settings of every case: one saver (Black unless told), the main window
# away from the corners, no corner in the way, a long idle time; the case's
# fields come after and win.
saver_settings() {
    settings language=0 mainWindowPos.x=100 mainWindowPos.y=400 saverIdleMinutes=30 activateCornerOn=0 blockCornerOn=0 \
        saverEnabled.1=1 "$@"
}

# X's point for the program's (px, py).
to_x() { echo "$1 $((height - 1 - $2))"; }

pointer() { x xdotool getmouselocation | sed -E 's/^x:([0-9-]+) y:([0-9-]+).*/\1 \2/'; }

# Moves the pointer as a mouse does, through the input device: the program
# watches input events, and xdotool's move to an absolute place is a warp,
# which no input event reports. move_to goes to the X point next to (X, Y)
# and makes the last pel a motion; into_corner runs into a corner of the
# screen (lower_left, upper_right) past its edges.
move_to() {  # X Y
    local from_x=$(($1 > 0 ? $1 - 1 : $1 + 1))
    x xdotool mousemove "$from_x" "$2"
    x xdotool mousemove_relative -- $(($1 - from_x)) 0
    [[ $(pointer) == "$1 $2" ]] || fail "the pointer went to $(pointer), not to $1 $2"
}
window_point() {  # WINDOW DX DY -> the X point DX, DY inside the window
    x xwininfo -id "$1" | awk -v dx="$2" -v dy="$3" '/Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 } END { print x + dx, y + dy }'
}
into_corner() {  # lower_left | upper_right
    case $1 in
    lower_left) x xdotool mousemove_relative -- -5000 5000 ;;
    upper_right) x xdotool mousemove_relative -- 5000 -5000 ;;
    esac
}



# The cover is there: it holds the whole root, bypasses the window manager,
# stands above every window, hides the pointer and has both grabs.
check_cover() {
    local info geometry top grabs cursor
    info=$(x xwininfo -id "$cover")
    geometry=$(awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+" x "+" y }' <<<"$info")
    [[ $geometry == "${width}x${height}+0+0" ]] || fail "the cover is at $geometry, the screen is ${width}x${height}"
    grep -q 'Override Redirect State: yes' <<<"$info" || fail "the cover is not override-redirect"
    for _ in $(seq 40); do
        top=$(x "$key_logger" stack | tail -n1 | cut -d' ' -f1)
        grabs=$(x "$key_logger" grabs)
        cursor=$(x "$key_logger" cursor)
        [[ $top == "$cover" && $grabs == "keyboard=AlreadyGrabbed pointer=AlreadyGrabbed" &&
           $cursor == "cursor blank" ]] && return 0
        sleep 0.05
    done
    [[ $top == "$cover" ]] || fail "the cover is not on top: the top window is $top ($(window_name "$top"))"
    [[ $grabs == "keyboard=AlreadyGrabbed pointer=AlreadyGrabbed" ]] || fail "another client could grab: $grabs"
    fail "the pointer shows over the cover ($cursor)"
}

# The saver still runs a second after what was done.
expect_running() {  # WHY
    sleep 1
    [[ $(find_cover) == "$cover" ]] || fail "$1 ended the saver"
}

# Every pixel of the picture (or of the part CROP, "WxH+X+Y") is black.
all_black() {  # PNG [CROP]
    local max
    max=$(convert "$1" ${2:+-crop "$2"} +repage -format '%[max]' info:)
    [[ $max == 0 ]]
}

logger_log=
start_logger() {  # X Y [full-screen] -> $logger (window), $logger_pid
    logger_log=$work/logger.txt
    : >"$logger_log"
    DISPLAY=$display "$key_logger" log "$logger_log" "${logger_title:1:-1}" "$@" &
    logger_pid=$!
    pids+=("$logger_pid")
    logger=$(wait_window "$logger_title" 10) || fail "the key logger showed no window"
    sleep 0.3
}

# --- cases ---------------------------------------------------------------------

# Not a moment before the minute is over, and within a second of it.
case_idle_start() {
    saver_settings saverIdleMinutes=1
    start_main_window
    move_to 600 400
    local last_input ended_ms
    last_input=$(now_ms)
    while (($(now_ms) - last_input < 59500)); do
        [[ -z $(find_cover) ]] || fail "the saver started $(($(now_ms) - last_input)) ms after the last input"
        sleep 0.5
    done
    while (($(now_ms) - last_input < 60000)); do
        [[ -z $(find_cover) ]] || fail "the saver started $(($(now_ms) - last_input)) ms after the last input"
        sleep 0.02
    done
    wait_cover 30 || fail "no saver within 90 s of the last input"
    ended_ms=$(($(now_ms) - last_input))
    echo "the saver came $ended_ms ms after the last input"
    ((ended_ms <= 61000)) || fail "the saver came $ended_ms ms after the last input, not within 61 s"
    check_cover
    sleep 0.5
    screenshot "$test_name"
    all_black "$shots/$test_name.png" || fail "Black does not show a black screen"
    x xdotool key a
    expect_ended "the key a"
}

case_block_corner() {
    local corner
    corner=$(to_x $((width - 1)) $((height - 1)))
    saver_settings saverIdleMinutes=1 blockCornerOn=1 blockCornerX=$((width - 1)) blockCornerY=$((height - 1))
    start_main_window
    into_corner upper_right
    [[ $(pointer) == "$corner" ]] || fail "the pointer is at $(pointer), not on the block corner $corner"
    local rested
    rested=$(now_ms)
    while (($(now_ms) - rested < 80000)); do
        [[ -z $(find_cover) ]] || fail "the saver started $(($(now_ms) - rested)) ms after the pointer came to the block corner"
        sleep 1
    done
    [[ $(pointer) == "$corner" ]] || fail "the pointer left the block corner: $(pointer)"
}

case_full_screen() {
    saver_settings saverIdleMinutes=1
    start_main_window
    start_logger 0 0 full-screen
    activate "$logger"
    move_to 600 400
    screenshot "$test_name"
    local last_input
    last_input=$(now_ms)
    while (($(now_ms) - last_input < 80000)); do
        [[ -z $(find_cover) ]] || fail "the saver started over the full-screen window $(($(now_ms) - last_input)) ms after the last input"
        sleep 1
    done
}

case_corner_start() {
    saver_settings activateCornerOn=1 activateCornerX=0 activateCornerY=0
    start_main_window
    local moved
    moved=$(now_ms)
    into_corner lower_left
    [[ $(pointer) == "$(to_x 0 0)" ]] || fail "the pointer is at $(pointer), not on the corner $(to_x 0 0)"
    wait_cover 3 || fail "no saver within 3 s of the pointer reaching the activate corner"
    echo "the saver came $(($(now_ms) - moved)) ms after the pointer reached the corner"
    check_cover
    screenshot "$test_name"
    x xdotool key a
    expect_ended "the key a"
    [[ $(pointer) == "$(to_x $((width - 20)) 20)" ]] ||
        fail "after the key the pointer is at $(pointer), not at $(to_x $((width - 20)) 20) off the corner"
    sleep 1.5
    [[ -z $(find_cover) ]] || fail "the saver started again after it ended"
}

case_keys() {
    saver_settings
    start_main_window
    # The release of the menu's r comes to the saver, too.
    start_from_menu
    check_cover
    local key
    for key in Shift_L Control_L Alt_L Super_L Up Next F5; do
        x xdotool key "$key"
        expect_running "the key $key"
    done
    x xdotool keydown Shift_L
    x xdotool keyup Shift_L
    expect_running "Shift pressed and released"
    x xdotool key 5
    expect_ended "the key 5"
}

case_pointer() {
    saver_settings
    start_main_window
    start_from_menu
    check_cover
    local before
    before=$(pointer)
    x xdotool click 1
    expect_running "a click without movement"
    x xdotool click 3
    expect_running "a right click without movement"
    [[ $(pointer) == "$before" ]] || fail "the pointer moved from $before to $(pointer) without being moved"
    x xdotool mousemove_relative 1 0
    expect_ended "one pel of movement"
}

# Types PASSWORD: its first character brings up the prompt and is the
# entry's first, the rest goes into the prompt.
answer_prompt() {  # PASSWORD
    x xdotool key "${1:0:1}"
    wait_window "$prompt_title" 3 >/dev/null || fail "the key ${1:0:1} brought no password prompt"
    local prompt
    prompt=$(find_window "$prompt_title")
    sleep 0.3
    [[ $(x "$key_logger" stack | tail -n1 | cut -d' ' -f1) == $(top_level_of "$prompt") ]] ||
        fail "the prompt is not above the cover"
    [[ -n $(find_cover) ]] || fail "the cover went away under the prompt"
    x xdotool type --delay 60 "${1:1}"
    x xdotool key Return
    wait_gone "$prompt_title" || fail "Return did not close the prompt"
}

case_password() {
    saver_settings passwordEnabled=1 password=geheim
    start_main_window
    start_from_menu
    check_cover
    x xdotool key x
    wait_window "$prompt_title" 3 >/dev/null || fail "the key x brought no password prompt"
    sleep 0.3
    screenshot "$test_name"
    # While the prompt is up, movement does nothing.
    x xdotool mousemove_relative 5 5
    sleep 0.5
    [[ -n $(find_window "$prompt_title") && -n $(find_cover) ]] || fail "movement closed the prompt or the saver"
    x xdotool type --delay 60 falsch
    x xdotool key Return
    wait_gone "$prompt_title" || fail "Return did not close the prompt"
    expect_running "a wrong password"
    check_cover
    answer_prompt geheim
    expect_ended "the right password"
}

# The logger takes keys while no saver runs; starts the saver from the menu
# and sets $from, the first line of the logger's file from then on.
lock_with_logger() {
    saver_settings passwordEnabled=1 password=geheim "$@"
    start_main_window
    start_logger 700 100
    activate "$logger"
    x xdotool type --delay 60 ab
    sleep 0.3
    if ! grep -qx 'key a' "$logger_log" || ! grep -qx 'key b' "$logger_log"; then
        fail "the logger got no keys: $(cat "$logger_log")"
    fi
    start_from_menu
    check_cover
    from=$(($(wc -l <"$logger_log") + 1))
}

# Nothing reached the logger since $from though it tried to come forward
# (its keyboard grab was refused), and it takes keys again now.
logger_kept_out() {
    local during
    # Up to the end of the cover: once it has gone, the window manager may
    # give the logger the focus it asked for.
    during=$(tail -n +"$from" "$logger_log" | sed '/^visibility unobscured$/,$d')
    grep -qx 'raise grab=AlreadyGrabbed' <<<"$during" || fail "the logger could take the keyboard: $during"
    ! grep -qE '^(key|button)|^focus-in normal' <<<"$during" || fail "the logger got input under the saver: $during"
    activate "$logger"
    x xdotool key q
    sleep 0.3
    grep -qx 'key q' "$logger_log" || fail "the logger gets no keys after the saver: $(cat "$logger_log")"
}

case_locked() {
    lock_with_logger
    # It tries to come forward and take the keyboard.
    kill -USR1 "$logger_pid"
    sleep 0.5
    check_cover
    screenshot "$test_name-raised"
    all_black "$shots/$test_name-raised.png" 320x200+700+100 || fail "the logger's window shows through the cover"
    x xdotool mousemove 860 200 click 1
    # Typed text goes to the saver and its prompt.
    answer_prompt secret
    expect_running "a wrong password"
    kill -USR1 "$logger_pid"
    sleep 0.5
    check_cover
    answer_prompt geheim
    expect_ended "the right password"
    logger_kept_out
}

# The logger takes the input focus while the prompt is up: the password
# still goes to the prompt.
case_locked_prompt() {
    lock_with_logger
    x xdotool key g
    wait_window "$prompt_title" 3 >/dev/null || fail "the key g brought no password prompt"
    kill -USR1 "$logger_pid"
    sleep 0.5
    [[ -n $(find_window "$prompt_title") ]] || fail "the prompt went when the logger came forward"
    x xdotool type --delay 60 eheim
    x xdotool key Return
    expect_ended "the password typed after another program took the input focus"
    logger_kept_out
}

case_mouse_focus() {
    saver_settings mouseFocus=1
    start_main_window
    start_logger 700 100
    # shellcheck disable=SC2046
    move_to $(window_point "$main" 4 4)
    sleep 0.5
    : >"$logger_log"
    move_to 860 200
    local _
    for _ in $(seq 40); do grep -q '^focus-in' "$logger_log" && break; sleep 0.05; done
    grep -q '^focus-in normal' "$logger_log" || fail "the window under the pointer got no focus: $(cat "$logger_log")"
    [[ $(x xdotool getwindowfocus) == "$logger" ]] || fail "the focus is on $(x xdotool getwindowfocus), not the logger"
    x xdotool key q
    sleep 0.3
    grep -qx 'key q' "$logger_log" || fail "the key went elsewhere: $(cat "$logger_log")"
    # shellcheck disable=SC2046
    move_to $(window_point "$main" 4 4)
    for _ in $(seq 40); do grep -q '^focus-out normal' "$logger_log" && break; sleep 0.05; done
    grep -q '^focus-out normal' "$logger_log" || fail "the focus stayed with the logger on the main window"
}

case_two_monitors() {
    split_monitors
    saver_settings
    start_main_window
    start_from_menu
    check_cover
    sleep 0.5
    screenshot "$test_name"
    all_black "$shots/$test_name.png" $((width / 2))x$height+0+0 || fail "the left monitor is not black"
    all_black "$shots/$test_name.png" $((width / 2))x$height+$((width / 2))+0 || fail "the right monitor is not black"
    # The screen shrinks to one monitor and grows back: the cover follows,
    # with both grabs, and the new room is black.
    x xrandr --newmode 1920x1080 1 1920 1920 1920 1920 1080 1080 1080 1080
    x xrandr --addmode screen 1920x1080
    x xrandr --output screen --mode 1920x1080 --fb 1920x1080
    sleep 0.5
    width=1920 check_cover
    x xrandr --output screen --mode 3840x1080 --fb 3840x1080
    sleep 0.5
    check_cover
    screenshot "$test_name-grown"
    all_black "$shots/$test_name-grown.png" || fail "the screen is not all black after it grew"
    x xdotool key a
    expect_ended "the key a"
}

case_flying() {
    saver_settings saverEnabled.1=0 saverEnabled.2=1 mainWindowPos.x=200 mainWindowPos.y=300
    start_main_window
    local before after
    before=$(x xwininfo -id "$main" | grep -E 'Absolute|Width|Height' | tr -s ' ' | tr '\n' ' ')
    start_from_menu
    check_cover
    sleep 1
    screenshot "$test_name-1"
    sleep 1
    screenshot "$test_name-2"
    ! all_black "$shots/$test_name-1.png" || fail "Flying shows a black screen, not the desktop"
    [[ $(compare -metric AE "$shots/$test_name-1.png" "$shots/$test_name-2.png" null: 2>&1 || true) != 0 ]] ||
        fail "the picture does not move"
    x xdotool mousemove_relative 1 0
    expect_ended "one pel of movement"
    sleep 0.5
    after=$(x xwininfo -id "$main" | grep -E 'Absolute|Width|Height' | tr -s ' ' | tr '\n' ' ')
    [[ $after == "$before" ]] || fail "the main window moved: before $before, after $after"
    x xwininfo -id "$main" | grep -q IsViewable || fail "the main window is not shown after Flying"
}

# The lock's process, a child of the program.
lock_pid() {
    local pid
    for _ in $(seq 40); do
        pid=$(pgrep -P "$started" -x quillo-lock || true)
        [[ -n $pid ]] && { pids+=("$pid"); echo "$pid"; return 0; }
        sleep 0.05
    done
    fail "no quillo-lock beside the program"
}

# Lines, so that the picture is not black while the program lives.
crash_with() {  # SIGNAL
    lock_with_logger saverEnabled.1=0 saverEnabled.3=1
    local lock
    lock=$(lock_pid)
    sleep 0.5
    screenshot "$test_name-before"
    ! all_black "$shots/$test_name-before.png" || fail "Lines shows nothing"
    kill "-$1" "$started"
    for _ in $(seq 100); do kill -0 "$started" 2>/dev/null || break; sleep 0.05; done
    ! kill -0 "$started" 2>/dev/null || fail "the program did not end on SIG$1"
    sleep 0.3
    kill -0 "$lock" || fail "the lock ended with the program"
    check_cover
    screenshot "$test_name-after"
    all_black "$shots/$test_name-after.png" || fail "after the program's end the screen shows more than black"
    kill -USR1 "$logger_pid"
    x xdotool type --delay 30 abc
    sleep 0.3
    check_cover
    x xdotool key BackSpace BackSpace BackSpace
    x xdotool type --delay 30 geheim
    x xdotool key Return
    expect_ended "the password after the program's end"
    logger_kept_out
}
case_crash_segv() { crash_with SEGV; }
case_crash_kill() { crash_with KILL; }

case_hang() {
    lock_with_logger
    kill -STOP "$started"
    # A window that comes up meanwhile stays below.
    x "$probe" window newcomer 300 200 >"$work/newcomer.log" 2>&1 &
    pids+=($!)
    wait_line '^window ' "$work/newcomer.log" 10 || fail "the newcomer's window did not come up"
    sleep 0.5
    check_cover
    answer_prompt geheim
    expect_ended "the right password while the program is stopped"
    kill -CONT "$started"
    sleep 1
    kill -0 "$started" || fail "the program ended"
    # It found the saver ended: another starts.
    start_from_menu
    check_cover
    answer_prompt geheim
    expect_ended "the right password"
}

case_lock_killed() {
    saver_settings
    start_main_window
    start_from_menu
    check_cover
    local lock
    lock=$(lock_pid)
    kill -KILL "$lock"
    expect_ended "the lock's end"
    for _ in $(seq 40); do grep -q 'the screen lock ended unexpectedly' "$work/quillo.log" && break; sleep 0.05; done
    grep -q 'the screen lock ended unexpectedly' "$work/quillo.log" || fail "the program did not say that the lock ended"
    kill -0 "$started" || fail "the program ended with the lock"
    start_from_menu
    check_cover
    x xdotool key a
    expect_ended "the key a"
}

case_fake_lock() {
    # The keyboard is another program's: the saver comes from the corner.
    saver_settings passwordEnabled=1 password=geheim activateCornerOn=1 activateCornerX=0 activateCornerY=0
    start_main_window
    x "$probe" grab keyboard 5 >"$work/grab.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 40); do grep -q '^grab keyboard' "$work/grab.log" && break; sleep 0.05; done
    grep -qx 'grab keyboard Success' "$work/grab.log" || fail "the other program could not grab: $(cat "$work/grab.log")"
    into_corner lower_left
    wait_cover 3 || fail "no saver from the corner"
    wait_window '^Quillo! - Screen Saver notice$' 3 >/dev/null || fail "the cover does not say that it is not locked"
    screenshot "$test_name-notice"
    x xdotool type --delay 30 geheim
    x xdotool key Return
    sleep 0.5
    [[ -z $(find_window "$prompt_title") ]] || fail "a prompt came up while another program holds the keyboard"
    [[ -n $(find_cover) ]] || fail "what was typed for the other program ended the saver"
    grep -q 'the keyboard is held by another program' "$work/quillo.log" || fail "nothing said so on standard error"
    # Free again: the lock has both grabs, and the password works.
    wait_line '^released$' "$work/grab.log" 10 || fail "the other program did not let go"
    wait_gone '^Quillo! - Screen Saver notice$' || fail "the notice stayed after the lock had the keyboard"
    check_cover
    answer_prompt geheim
    expect_ended "the right password"
}


case_unmap() {
    lock_with_logger
    local at back
    at=$(now_ms)
    x xdotool windowunmap "$cover"
    while :; do
        if x xwininfo -id "$cover" | grep -q IsViewable &&
            [[ $(x "$key_logger" grabs) == "keyboard=AlreadyGrabbed pointer=AlreadyGrabbed" ]]; then
            break
        fi
        (($(now_ms) - at < 3000)) || fail "the cover stayed unmapped or without its grabs"
    done
    back=$(($(now_ms) - at))
    echo "the cover was mapped and grabbed again $back ms after the unmap (as seen through xwininfo and two grabs)"
    ((back <= 100)) || fail "the cover took $back ms to be mapped and grabbed again"
    check_cover
    answer_prompt geheim
    expect_ended "the right password"
    # Nothing typed reached the logger, though it was uncovered a moment.
    ! tail -n +"$from" "$logger_log" | grep -qE '^(key|button)' ||
        fail "the logger got input under the saver: $(tail -n +"$from" "$logger_log")"
}

raise_with() {  # PERIOD_MS
    saver_settings
    start_main_window
    start_from_menu
    check_cover
    x "$probe" ontop "$cover" 4 >"$work/ontop.log" 2>&1 &
    local watcher=$!
    sleep 0.3
    x "$probe" raiser Angreifer "$1" >"$work/raiser.log" 2>&1 &
    pids+=($!)
    wait "$watcher" || fail "the watcher failed: $(cat "$work/ontop.log")"
    echo "cover not on top: $(cat "$work/ontop.log")"
    local longest
    longest=$(awk '{ print $2 }' "$work/ontop.log")
    ((longest <= 100)) || fail "the other window stayed above the cover for $longest ms"
    check_cover
    x xdotool key a
    expect_ended "the key a"
}
case_raise() { raise_with 0; }
case_raise_often() { raise_with 20; }

case_typeahead() {
    saver_settings passwordEnabled=1 password=geheim
    start_main_window
    start_from_menu
    check_cover
    x xdotool type --delay 5 geheim
    x xdotool key Return
    expect_ended "the password typed at once"
}

case_compose() {
    saver_settings passwordEnabled=1 password=café
    start_main_window
    start_from_menu
    check_cover
    x xdotool type --delay 30 caf
    x xdotool key dead_acute e Return
    expect_ended "the password with a composed é"
}

case_paste() {
    saver_settings passwordEnabled=1 password=geheim
    start_main_window
    env -i PATH="$PATH" DISPLAY="$display" QT_QPA_PLATFORM=xcb "$clipboard" set geheim >"$work/clipboard.log" 2>&1 &
    pids+=($!)
    wait_line '^set$' "$work/clipboard.log" 10 || fail "nothing on the clipboard"
    start_from_menu
    check_cover
    x xdotool key x
    wait_window "$prompt_title" 3 >/dev/null || fail "the key x brought no password prompt"
    x xdotool key BackSpace ctrl+v shift+Insert
    x xdotool click 2
    x xdotool key Return
    expect_running "a pasted password"
    sleep 0.5  # the spacing after a wrong password
    answer_prompt geheim
    expect_ended "the right password"
}

# Whether the key brings up the prompt within half a second.
prompt_after_key() {  # KEY
    x xdotool key "$1"
    local deadline=$(($(now_ms) + 500))
    while (($(now_ms) < deadline)); do
        [[ -n $(find_window "$prompt_title") ]] && return 0
        sleep 0.05
    done
    return 1
}
wrong_password() {
    x xdotool type --delay 20 falsch
    x xdotool key Return
    wait_gone "$prompt_title" || fail "Return did not close the prompt"
}

case_delays() {
    saver_settings passwordEnabled=1 password=geheim
    start_main_window
    start_from_menu
    check_cover
    prompt_after_key x || fail "no prompt"
    wrong_password
    local wrong
    wrong=$(now_ms)
    ! prompt_after_key y || fail "the prompt came again at once after a wrong password"
    while (($(now_ms) - wrong < 1050)); do sleep 0.02; done
    prompt_after_key y || fail "no prompt 1 s after a wrong password"
    wrong_password
    wrong=$(now_ms)
    sleep 1.2
    ! prompt_after_key y || fail "the prompt came again after 1.2 s after the second wrong password"
    while (($(now_ms) - wrong < 2050)); do sleep 0.02; done
    prompt_after_key g || fail "no prompt 2 s after the second wrong password"
    x xdotool type --delay 30 eheim
    x xdotool key Return
    expect_ended "the right password"
}

# --- run ---------------------------------------------------------------------------

[[ $(type -t "case_$case_name") == function ]] || { echo "unknown case '$case_name'" >&2; exit 2; }
[[ -x $quillo ]] || fail "no program at $quillo"
[[ $case_name == two_monitors ]] && { XVFB_SCREEN=3840x1080x24; width=3840 height=1080; }
start_display_with "$wm"
"case_$case_name"
echo "PASS [$test_name]"
