#!/usr/bin/env bash
# One saver animation of the real binary under Xvfb, with openbox or without
# a window manager (x11_harness.sh), started from the main window's context
# menu with only that animation enabled:
#
#   animations_x11.sh NUMBER WM QUILLO FIXTURE KEY_LOGGER SCREENSHOT_DIR
#
# NUMBER is the animation, 2 to 14; WM openbox or none.
#
# Flying (2) shows the desktop's picture (a grid on the root) exactly, but
# for the main window's picture where it has flown to: what differs from the
# desktop fits into one rectangle of the main window's size, so nothing is
# left behind where it was, and moves; a key ends it.
#
# Blink (4) shows one colour over the whole screen, a new one soon; a key
# ends it.
#
# A desktop animation (7 Puzzle, 8 Rain, 10 Torch, 11 Acid, 13 Blurred)
# starts from the picture of the screen: a grid on the root and another
# program's red window (the key logger) under the screen's centre. Its first frame, taken as soon
# as the cover is mapped, shows that window's pixels where the animation puts
# the picture (Torch: through the spot at the centre, black elsewhere; the
# others: mostly the picture as it was); a few seconds later the screen has
# changed; after a key has ended the saver the screen is as it was before.
# The main window's frame is left out of that comparison: its title is a
# clock.
#
# A window animation (3 Lines, 5 Worms, 6 Swarm, 9 Eyes, 12 Splines, 14 Clock) shows
# something not all black after 3 s that changes within a second (Clock: two),
# and a key ends it.
#
# An animation the program lacks shows a black cover: the case fails and
# says so. QUILLO_X11_KEEP=1 keeps the working directory afterwards.
set -euo pipefail

[[ $# -eq 6 ]] || { echo "usage: $0 NUMBER WM QUILLO FIXTURE KEY_LOGGER SCREENSHOT_DIR" >&2; exit 2; }
number=$1 wm=$2
quillo=$(realpath -- "$3") fixture=$(realpath -- "$4") key_logger=$(realpath -- "$5") shots=$(realpath -m -- "$6")

declare -A label=([2]=Flying [3]=Lines [4]=Blink [5]=Worms [6]=Swarm [7]=Puzzle [8]=Rain [9]=Eyes [10]=Torch [11]=Acid [12]=Splines [13]=Blurred
                  [14]=Clock)
[[ -n ${label[$number]:-} ]] || { echo "no animation $number here: 2 to 14" >&2; exit 2; }
name=${label[$number]}
desktop=
[[ $number =~ ^(7|8|10|11|13)$ ]] && desktop=1
test_name=animation_${number}_${name,,}_$wm

main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag), '
logger_title='^Fremdes Fenster$'

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qanim

width=1280 height=800
# The red window around the screen's centre (X's point 640, 399 is the
# program's 640, 400, where Torch's spot starts).
logger_x=480 logger_y=300

# The frame of window $1 as a rectangle for convert's -draw: "X0,Y0 X1,Y1".
frame_of() {
    x xwininfo -id "$(top_level_of "$1")" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x "," y " " x + w - 1 "," y + h - 1 }'
}

# Pixels that differ between two pictures, with the rectangle COVER
# ("X0,Y0 X1,Y1") painted out of both first, when given.
differing() {  # PNG PNG [COVER]
    if [[ -n ${3:-} ]]; then
        convert "$1" -fill black -draw "rectangle $3" "$work/a.png"
        convert "$2" -fill black -draw "rectangle $3" "$work/b.png"
        set -- "$work/a.png" "$work/b.png"
    fi
    # A large count comes in floating-point notation.
    { compare -metric AE "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d\n", $1 }'
}

all_black() {  # PNG [CROP]
    [[ $(convert "$1" ${2:+-crop "$2"} +repage -format '%[max]' info:) == 0 ]]
}

# How many pixels of the part CROP ("WxH+X+Y") are pure red.
red_pixels() {  # PNG CROP
    convert "$1" -crop "$2" +repage -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' -format '%[fx:int(mean*w*h+0.5)]' info:
}

case_desktop() {
    # Puzzle in cells of 60: a random size of 4 would draw its grid over 44 %
    # of the picture.
    settings language=0 saverEnabled.1=0 "saverEnabled.$number=1" torchSize=48 puzzlePartSize=6 \
        mainWindowPos.x=20 mainWindowPos.y=20 saverIdleMinutes=30 activateCornerOn=0 blockCornerOn=0
    # A grid on the root: the picture shows everywhere, not only on the
    # red window.
    x xsetroot -mod 16 16 -fg '#e02020' -bg '#2050c0'
    start_main_window
    start_logger
    # The main window has the focus throughout: its click for the menu does
    # not change the other window's frame.
    activate "$main"
    local main_frame before=$shots/$test_name-before.png first=$shots/$test_name-first.png
    main_frame=$(frame_of "$main")
    screenshot "$test_name-before"
    (($(red_pixels "$before" 10x10+645+385) == 100)) || fail "the red window is not under the screen's centre"

    start_from_menu
    # The first frame the animation has drawn: of screenshots taken one after
    # the other from the cover's map on, the first that differs from the
    # screen before (until the animation has drawn, the cover shows the
    # picture as it was).
    local mapped i taken=()
    mapped=$(now_ms)
    for i in 0 1 2 3 4 5 6 7; do
        taken[i]=$(($(now_ms) - mapped))
        import -display "$display" -window root "$work/early_$i.miff"
    done
    for i in 0 1 2 3 4 5 6 7; do
        (($(differing "$before" "$work/early_$i.miff" "$main_frame") > 0)) && break
    done
    ((i < 8)) || i=7
    convert "$work/early_$i.miff" "$first"
    echo "first frame: $first, taken ${taken[i]} ms after the cover was mapped (screenshots at ${taken[*]} ms)"
    local changed total=$((width * height))
    if [[ $number == 10 ]]; then
        # The spot of radius 48 has moved at most some 30 pels up and right
        # from the centre: the window's red shows there, black everywhere
        # else, the rest of the red window too.
        (($(red_pixels "$first" 10x10+645+385) == 100)) ||
            fail "no red through the spot at the centre: is Torch (10) in the program?"
        local away
        for away in "${width}x290+0+0" "${width}x$((height - 480))+0+480" "560x$height+0+0" \
                    "$((width - 750))x$height+750+0"; do
            all_black "$first" "$away" || fail "the first frame is not black away from the spot (at $away)"
        done
    else
        ! all_black "$first" || fail "the first frame is black, not the picture: is $name ($number) in the program?"
        changed=$(differing "$before" "$first")
        ((changed < total / 4)) || fail "the first frame is not mostly the picture: $changed of $total pixels differ"
        (($(red_pixels "$first" 320x200+$logger_x+$((logger_y + 30))) > 320 * 170 / 2)) ||
            fail "the red window's pixels are not in the first frame"
    fi

    sleep 3
    screenshot "$test_name-running"
    changed=$(differing "$first" "$shots/$test_name-running.png")
    ((changed > 0)) || fail "nothing changed in 3 s"
    echo "$changed pixels changed in 3 s"

    x xdotool key a
    expect_ended "the key a"
    sleep 1
    screenshot "$test_name-after"
    changed=$(differing "$before" "$shots/$test_name-after.png" "$main_frame")
    ((changed == 0)) || fail "after the saver $changed pixels differ from the screen before it (the main window's frame $main_frame left out)"
}

case_window() {
    settings language=0 saverEnabled.1=0 "saverEnabled.$number=1" mainWindowPos.x=20 mainWindowPos.y=20 \
        saverIdleMinutes=30 activateCornerOn=0 blockCornerOn=0
    start_main_window
    start_from_menu
    sleep 3
    screenshot "$test_name-1"
    ! all_black "$shots/$test_name-1.png" || fail "the screen is all black after 3 s: is $name ($number) in the program?"
    if [[ $number == 14 ]]; then sleep 2; else sleep 1; fi
    screenshot "$test_name-2"
    (($(differing "$shots/$test_name-1.png" "$shots/$test_name-2.png") > 0)) || fail "the picture does not change"
    x xdotool key a
    expect_ended "the key a"
}

# The rectangle ("WxH+X+Y") the pixels that differ between two pictures
# take; "0x0+0+0" where none do.
differing_box() {  # PNG PNG
    local box
    # A black border, so a difference in a corner is not taken for the
    # background.
    box=$(convert "$1" "$2" -compose difference -composite -threshold 0 -bordercolor black -border 1 \
        -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "0x0+0+0"; return 0; }
    local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} bx=${BASH_REMATCH[3]} by=${BASH_REMATCH[4]}
    if ((w <= 1 || h <= 1 || w > width)); then echo "0x0+0+0"; else echo "${w}x${h}+$((bx - 1))+$((by - 1))"; fi
}

case_flying() {
    settings language=0 saverEnabled.1=0 saverEnabled.2=1 mainWindowPos.x=200 mainWindowPos.y=300 \
        saverIdleMinutes=30 activateCornerOn=0 blockCornerOn=0
    x xsetroot -mod 16 16 -fg '#e02020' -bg '#2050c0'
    screenshot "$test_name-desktop"
    start_main_window
    local frame fw fh
    frame=$(frame_of "$main")
    [[ $frame =~ ^([0-9]+),([0-9]+)\ ([0-9]+),([0-9]+)$ ]] || fail "no frame of the main window: $frame"
    fw=$((BASH_REMATCH[3] - BASH_REMATCH[1] + 1)) fh=$((BASH_REMATCH[4] - BASH_REMATCH[2] + 1))
    echo "the main window's frame: $frame, ${fw}x$fh"
    start_from_menu
    sleep 1
    local i box boxes=() w h
    for i in 1 2 3; do
        screenshot "$test_name-$i"
        box=$(differing_box "$shots/$test_name-desktop.png" "$shots/$test_name-$i.png")
        echo "differs from the desktop in $box"
        [[ $box =~ ^([0-9]+)x([0-9]+) ]] && w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]}
        ((w > 0 && h > 0)) || fail "only the desktop shows: no main window's picture"
        ((w <= fw && h <= fh)) ||
            fail "what differs from the desktop ($box) is larger than the main window's picture (${fw}x$fh): something was left behind"
        boxes+=("$box")
        sleep 0.4
    done
    [[ ${boxes[0]} != "${boxes[1]}" && ${boxes[1]} != "${boxes[2]}" ]] || fail "the main window's picture does not move"
    x xdotool key a
    expect_ended "the key a"
}

case_blink() {
    settings language=0 saverEnabled.1=0 saverEnabled.4=1 mainWindowPos.x=20 mainWindowPos.y=20 \
        saverIdleMinutes=30 activateCornerOn=0 blockCornerOn=0
    start_main_window
    start_from_menu
    sleep 1
    local i colours seen=()
    for i in 1 2 3 4; do
        import -display "$display" -window root "$work/blink_$i.png"
        colours=$(convert "$work/blink_$i.png" -format '%k' info:)
        ((colours == 1)) || { cp "$work/blink_$i.png" "$shots/$test_name-$i.png"; fail "$colours colours on the screen at once, not one"; }
        seen+=("$(convert "$work/blink_$i.png" -format '%[pixel:p{0,0}]' info:)")
        sleep 0.15
    done
    echo "colours: ${seen[*]}"
    [[ $(printf '%s\n' "${seen[@]}" | sort -u | wc -l) -ge 3 ]] || fail "the colour does not change"
    x xdotool key a
    expect_ended "the key a"
}

start_logger() {
    DISPLAY=$display "$key_logger" log "$work/logger.txt" "${logger_title:1:-1}" "$logger_x" "$logger_y" &
    pids+=($!)
    wait_window "$logger_title" 10 >/dev/null || fail "the key logger showed no window"
    sleep 0.5
}

# --- run ---------------------------------------------------------------------------

[[ -x $quillo ]] || fail "no program at $quillo"
start_display_with "$wm"
case $number in
2) case_flying ;;
4) case_blink ;;
*) if [[ -n $desktop ]]; then case_desktop; else case_window; fi ;;
esac
echo "PASS [$test_name]"
