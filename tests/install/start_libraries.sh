#!/usr/bin/env bash
# What a plain start maps, and where the parts that print and exchange
# calendars come from: the program in the build tree and installed with
# `cmake --install` starts under Xvfb with an empty event file without CUPS
# (nor the GnuTLS and Kerberos it brings), libical or the program's own modules
# for them; the installed calendar exchange loads its module from the prefix;
# the installed printing module finds all its libraries; and a program whose
# modules are missing says so (exit status 2) instead of crashing.
#   start_libraries.sh BUILD_DIR FIXTURE SCREENSHOT_DIR
set -euo pipefail

[[ $# -eq 3 ]] || { echo "usage: $0 BUILD_DIR FIXTURE SCREENSHOT_DIR" >&2; exit 2; }
build=$(realpath -- "$1") fixture=$(realpath -- "$2") shots=$(realpath -m -- "$3")
test_name=start_libraries
main_title='^(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), '

# shellcheck source=../x11/x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/../x11/x11_harness.sh"
begin_test qlibs

# The libraries only printing and the calendar exchange need, and the
# program's modules that bring them in.
first_use='/(libcups|libical|libicalss|libicalvcal|libgnutls|libgssapi_krb5|libkrb5|libk5crypto|libavahi-client|quillo-cups|quillo-icalendar)\.so'

# Starts PROGRAM as a user would, with an empty event file, and fails when
# any of those is mapped once its window is up.
check_plain_start() {  # PROGRAM WHERE
    quillo=$1
    rm -rf "$work/data" && mkdir -p "$work/data"
    : >"$work/data/Quillo!.dat"
    settings
    start_main_window
    sleep 1  # past the first tick
    local maps
    maps=$(awk '{ print $6 }' "/proc/$started/maps" | sort -u)
    grep -q '/libQt6Widgets\.so' <<<"$maps" || fail "$2: the map of the program holds no Qt: $maps"
    local loaded
    loaded=$(grep -E "$first_use" <<<"$maps" || true)
    [[ -z $loaded ]] || fail "$2: a plain start loads $(tr '\n' ' ' <<<"$loaded")"
    kill "$started"
    for _ in $(seq 100); do kill -0 "$started" 2>/dev/null || break; sleep 0.1; done
    wait "$started" 2>/dev/null || true
    echo "ok   $2: a plain start maps none of the libraries of printing and the calendar exchange"
}

start_display
check_plain_start "$build/app/quillo" "build tree"

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1 || fail "cmake --install"
prefix=$root/usr/local
check_plain_start "$prefix/bin/quillo" "installed"

# Runs PROGRAM ARGS... in $work/exchange without a display; its standard
# error goes to $work/exchange.err, its status into $status.
exchange() {
    local program=$1
    shift
    status=0
    (cd "$work/exchange" && env -i PATH="$PATH" HOME="$work/home" TZ=Europe/Berlin LD_DEBUG="${LD_DEBUG:-}" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" "$program" "$@") 2>"$work/exchange.err" || status=$?
}
calendar=$'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Kaffee\r\nDTSTART:20270105T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n'

# The installed exchange, and from where it took its module.
mkdir -p "$work/exchange"
exchange "$prefix/bin/quillo" --import-ics - <<<"$calendar"
[[ $status -eq 0 ]] || fail "the installed import ended with $status: $(cat "$work/exchange.err")"
[[ $(stat -c %s "$work/exchange/Quillo!.dat") -eq 168 ]] || fail "the installed import wrote no record"
LD_DEBUG=files exchange "$prefix/bin/quillo" --export-ics out.ics
[[ $status -eq 0 ]] || fail "the installed export ended with $status: $(grep -v '^ *[0-9]*:' "$work/exchange.err")"
grep -q '^SUMMARY:Kaffee' "$work/exchange/out.ics" || fail "the installed export lost the event"
grep -E "file=$prefix/lib[^ ]*/quillo/quillo-icalendar\.so " "$work/exchange.err" >/dev/null ||
    fail "the installed export took its module from elsewhere: $(grep 'quillo-icalendar' "$work/exchange.err" || true)"
echo "ok   installed: the calendar exchange loads its module from the prefix"

# The installed printing module, with every library it needs.
mapfile -t modules < <(find "$prefix" -name 'quillo-cups.so')
[[ ${#modules[@]} -eq 1 ]] || fail "not one printing module installed: ${modules[*]}"
[[ ${modules[0]} == "$prefix"/lib*/quillo/quillo-cups.so ]] || fail "the printing module is not in lib/quillo: ${modules[0]}"
needs=$(ldd "${modules[0]}")
grep -q 'libcups\.so' <<<"$needs" || fail "the printing module does not link CUPS: $needs"
! grep -q 'not found' <<<"$needs" || fail "the printing module misses libraries: $needs"
echo "ok   installed: the printing module is in the prefix with CUPS"

# The program without its modules: an error naming the missing one, and 2.
mkdir -p "$work/lone"
cp "$prefix/bin/quillo" "$work/lone/quillo"
exchange "$work/lone/quillo" --import-ics - <<<"$calendar"
[[ $status -eq 2 ]] || fail "an import without its module ended with $status, not 2: $(cat "$work/exchange.err")"
grep -q 'quillo-icalendar\.so' "$work/exchange.err" || fail "no message names the missing module: $(cat "$work/exchange.err")"
[[ $(stat -c %s "$work/exchange/Quillo!.dat") -eq 168 ]] || fail "an import without its module touched the event file"
exchange "$work/lone/quillo" --export-ics lone.ics
[[ $status -eq 2 && ! -e $work/exchange/lone.ics ]] || fail "an export without its module ended with $status"
echo "ok   without its modules: the exchange fails with 2 and says why"
