#!/usr/bin/env bash
# The Debian package on this machine, as a user gets it: installed with
# dpkg -i, started from its menu entry's Exec line under Xvfb (with openbox)
# from a fresh HOME, where the clock window must come up with the date and
# time in its title and the data folder be made; then dpkg -r must take away
# every file it installed. Needs root; refuses to touch an installed quillo.
#   installed_run.sh QUILLO_DEB [SCREENSHOT]
set -euo pipefail
deb=$(realpath -- "$1")
shot=${2:-}

fail() { echo "FAIL [package]: $*" >&2; exit 1; }
# shellcheck source=tests/x11/xvfb.sh
source "$(dirname -- "$(realpath -- "${BASH_SOURCE[0]}")")/../x11/xvfb.sh"
[[ $(id -u) -eq 0 ]] || fail "dpkg -i needs root"
if dpkg-query -W -f='${Status}' quillo 2>/dev/null | grep -q 'install ok installed'; then
    fail "quillo is installed on this machine already; the test would remove it"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qpkg.XXXXXX")
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
    xvfb_stop_all
    if dpkg-query -W -f='${Status}' quillo 2>/dev/null | grep -q 'install ok installed'; then
        dpkg_retry -r quillo >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Another install may hold dpkg's lock for a while.
dpkg_retry() {
    local i
    for i in $(seq 60); do
        dpkg "$@" >"$work/dpkg.log" 2>&1 && return 0
        grep -q 'lock' "$work/dpkg.log" || { cat "$work/dpkg.log" >&2; return 1; }
        sleep 5
    done
    cat "$work/dpkg.log" >&2
    return 1
}

dpkg_retry -i "$deb" || fail "dpkg -i $deb"
mapfile -t installed < <(dpkg-query -L quillo)
[[ -x /usr/bin/quillo ]] || fail "no /usr/bin/quillo"
[[ -x /usr/bin/quillo-lock ]] || fail "no /usr/bin/quillo-lock beside it"

# The menu entry's command, as a desktop would run it.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/io.github.quillo.Quillo.desktop)
read -r -a command <<<"$exec_line"
[[ ${command[0]} == quillo ]] || fail "unexpected Exec line: $exec_line"
command[0]=/usr/bin/quillo

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
xvfb_start display "$work/xvfb.log" -screen 0 1280x800x24 -nolisten tcp || fail "$xvfb_error"
env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

(cd / && exec env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" \
    "${command[@]}") >"$work/quillo.log" 2>&1 &
pids+=($!)
quillo=$!

title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), [0-9]{2}\.[0-9]{2}\.[0-9]{4} - [0-9]{2}:[0-9]{2}'
window=
for _ in $(seq 200); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && break
    kill -0 "$quillo" 2>/dev/null || { cat "$work/quillo.log" >&2; fail "the installed program ended"; }
    sleep 0.1
done
[[ -n $window ]] || fail "no window titled with the date and time"
sleep 1
[[ -z $(DISPLAY=$display xdotool search --onlyvisible --name '^(FEHLER|ERROR)' 2>/dev/null) ]] ||
    fail "an error box came up (the help file not found?)"
echo "window: $(DISPLAY=$display xdotool getwindowname "$window")"
# Printing and the calendar exchange load their libraries when first used.
loaded=$(awk '{ print $6 }' "/proc/$quillo/maps" | sort -u |
    grep -E '/(libcups|libical|libgnutls|libkrb5|libgssapi_krb5|quillo-cups|quillo-icalendar)[.]so' || true)
[[ -z $loaded ]] || fail "a plain start loads $(tr '\n' ' ' <<<"$loaded")"
[[ -n $shot ]] && DISPLAY=$display import -window root "$shot" && echo "screenshot: $shot"
data=$work/home/.local/share/quillo
[[ -f $data/Quillo!.dat && ! -s $data/Quillo!.dat ]] || fail "the data folder was not made: $(ls -la "$data" 2>&1)"

kill -TERM "$quillo"
for _ in $(seq 100); do kill -0 "$quillo" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$quillo" 2>/dev/null || fail "the program did not end on SIGTERM"
[[ -s $data/Quillo!.cfg ]] || fail "no settings written at the end"

# The calendar exchange of the installed program, through its module.
mkdir -p "$work/exchange"
printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Kaffee\r\nDTSTART:20270105T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' |
    (cd "$work/exchange" && env -i PATH=/usr/bin:/bin HOME="$work/home" TZ=Europe/Berlin /usr/bin/quillo --import-ics -) ||
    fail "the installed program did not import a calendar"
(cd "$work/exchange" && env -i PATH=/usr/bin:/bin HOME="$work/home" /usr/bin/quillo --export-ics -) | grep -q '^SUMMARY:Kaffee' ||
    fail "the installed program did not export the calendar it imported"
echo "calendar exchange: imported and exported"

dpkg_retry -r quillo || fail "dpkg -r quillo"
left=()
for f in "${installed[@]}"; do
    [[ -e $f && ! -d $f ]] && left+=("$f")
done
[[ ${#left[@]} -eq 0 ]] || fail "dpkg -r left: ${left[*]}"
for d in /usr/share/quillo /usr/share/doc/quillo; do [[ ! -e $d ]] || fail "dpkg -r left $d"; done
echo "ok package: installed, ran, removed (${#installed[@]} paths)"
