#!/usr/bin/env bash
# The X servers of the tests and benchmarks (xvfb.sh): the display numbers
# QUILLO_TEST_DISPLAYS allows and no other, a number already taken passed
# over, and every server ended with its socket and lock file gone, one the
# test killed included; then the same for a test run through x11_harness.sh.
# Without QUILLO_TEST_DISPLAYS the numbers are taken from 990-999.
#   xvfb_displays.sh
set -euo pipefail
here=$(dirname -- "$(realpath -- "$0")")
# shellcheck source=tests/x11/xvfb.sh
source "$here/xvfb.sh"

work=$(mktemp -d)
trap 'xvfb_stop_all; rm -rf "$work"' EXIT
fail() { echo "FAIL [xvfb_displays]: $*" >&2; exit 1; }
range=${QUILLO_TEST_DISPLAYS:-990-999}
[[ $range =~ ^([0-9]+)-([0-9]+)$ ]] || fail "QUILLO_TEST_DISPLAYS is not LO-HI: $range"
lo=$((10#${BASH_REMATCH[1]})) hi=$((10#${BASH_REMATCH[2]}))
((hi > lo)) || fail "the range $range holds fewer than two numbers"
args=(-screen 0 320x240x24 -nolisten tcp -noreset)

# The server's socket, its lock file, or the server itself is still there.
left_of() {  # NUMBER PID
    [[ -e /tmp/.X11-unix/X$1 ]] && echo "socket X$1"
    [[ -e /tmp/.X$1-lock ]] && echo "lock file .X$1-lock"
    kill -0 "$2" 2>/dev/null && echo "process $2"
    return 0
}

export QUILLO_TEST_DISPLAYS=$range
xvfb_start first "$work/xvfb.log" "${args[@]}" || fail "$xvfb_error"
first_pid=$xvfb_pid n=${first#:}
((n >= lo && n <= hi)) || fail "display $first is outside $range"
[[ -S /tmp/.X11-unix/X$n ]] || fail "no socket for $first"
DISPLAY=$first xdpyinfo >/dev/null 2>&1 || fail "no server answers on $first"

# The one number allowed is taken: no server, and it says so.
QUILLO_TEST_DISPLAYS=$n-$n xvfb_start none "$work/xvfb.log" "${args[@]}" && fail "a second server on $first"
[[ $xvfb_error == *"no free display"* ]] || fail "taken: $xvfb_error"
[[ ${#xvfb_started[@]} -eq 1 ]] || fail "a refused server was kept"

QUILLO_TEST_DISPLAYS=$n-$hi xvfb_start second "$work/xvfb.log" "${args[@]}" || fail "$xvfb_error"
second_pid=$xvfb_pid m=${second#:}
((m > n && m <= hi)) || fail "the second server is on $second, not after $first within $range"

for bad in 5-3 7 x-9 1-; do
    QUILLO_TEST_DISPLAYS=$bad xvfb_start none "$work/xvfb.log" "${args[@]}" && fail "a server for the range '$bad'"
    [[ $xvfb_error == *QUILLO_TEST_DISPLAYS* ]] || fail "the range '$bad': $xvfb_error"
done

# Ended as a test ends it, and killed as a test that takes the server away
# kills it: nothing stays either way.
xvfb_stop "$second_pid"
[[ -z $(left_of "$m" "$second_pid") ]] || fail "after the end of $second: $(left_of "$m" "$second_pid")"
kill -KILL "$first_pid"
xvfb_stop "$first_pid"
[[ -z $(left_of "$n" "$first_pid") ]] || fail "after killing $first: $(left_of "$n" "$first_pid")"

# Without the variable the server picks its number itself.
QUILLO_TEST_DISPLAYS='' xvfb_start own "$work/xvfb.log" "${args[@]}" || fail "without a range: $xvfb_error"
own_pid=$xvfb_pid
xvfb_stop "$own_pid"
[[ -z $(left_of "${own#:}" "$own_pid") ]] || fail "after the end of $own: $(left_of "${own#:}" "$own_pid")"

# A test through the harness whose server it killed itself, and one that
# just ends: both leave nothing behind.
for how in kill end; do
    # shellcheck disable=SC2016
    bash -c '
        set -euo pipefail
        test_name=xvfb_displays shots=$2/shots
        source "$1/x11_harness.sh"
        begin_test displays
        start_bare_display
        echo "$display $xvfb_pid" >"$2/server"
        if [[ $3 == kill ]]; then kill -KILL "$xvfb_pid"; fi
    ' harness "$here" "$work" "$how" || fail "$how: the harness run failed"
    read -r display pid <"$work/server"
    number=${display#:}
    ((number >= lo && number <= hi)) || fail "$how: the harness took $display, outside $range"
    [[ -z $(left_of "$number" "$pid") ]] || fail "$how: the harness left $(left_of "$number" "$pid")"
done
echo ok
