#!/usr/bin/env bash
# The print dialog's Start against a real print service: a cupsd of this
# test's own (tests/print/cupsd_harness.sh) on this machine only, a cups-pdf
# queue as the default. Checks every message of a print service that is not
# there, has no printer, has no default or refuses the job, and for printed
# listings the job's name, the page count and the lines of the PDF that
# cups-pdf wrote. The PDFs' pages are saved as pictures in PICTURES.
#
#   cups_e2e.sh PRINT_DRIVER PICTURES
set -euo pipefail

driver=$1
pictures=$2
if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: needs root (cups-pdf writes as root only under a root cupsd)"
    exit 77
fi

source "$(dirname "$0")/cupsd_harness.sh"
work=$(mktemp -d -t quillo-print.XXXXXX)
cleanup() {
    cupsd_stop
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
mkdir -p "$pictures"
failures=0
jobs=0  # the jobs cupsd has been given

# Runs the driver; its output (messages, result) must be exactly $expected.
expect_run() {
    local what=$1 expected=$2
    shift 2
    local got
    got=$("$driver" "$@" < /dev/null 2> "$work/driver.err") || { cat "$work/driver.err" >&2; got="driver failed"; }
    if [[ "$got" != "$expected" ]]; then
        echo "FAIL $what: expected [$expected], got [$got]" >&2
        failures=$((failures + 1))
    else
        echo "ok   $what"
    fi
}

# No print service: the device cannot be opened; the dialog stays open.
export CUPS_SERVER="$work/no-cupsd.sock"
expect_run "no cupsd (German)" $'FEHLER: Kann Druckdevice nicht öffnen!\nresult 2' 26 2 2000 0 2 1
expect_run "no cupsd (English)" $'ERROR: Can\'t open Printerdevice!\nresult 2' 26 2 2000 1 2 1

cupsd_start
expect_run "no printer" $'FEHLER: Keine Druckertreiber installiert!\nresult 2' 26 2 2000 0 2 1
expect_run "no printer (English)" $'ERROR: No Printer-Driver installed!\nresult 2' 26 2 2000 1 2 1

cupsd_add_pdf_queue "quillo_e2e_$$"
expect_run "no default" $'FEHLER: Standardwarteschlange nicht gefunden!\nresult 2' 26 2 2000 0 2 1
expect_run "no default (English)" $'ERROR: Standardqueue not found!\nresult 2' 26 2 2000 1 2 1
lpadmin -d "$cupsd_queue"

# The program without its printing module, the print service ready: the
# message of a print service that does not answer, the reason on standard
# error, and no job.
mkdir -p "$work/lone"
cp "$driver" "$work/lone/print_driver"
with_module=$driver
driver=$work/lone/print_driver
rm -f "$cupsd_dir"/out/*.pdf
expect_run "no printing module" $'FEHLER: Kann Druckdevice nicht öffnen!\nresult 2' 26 2 2000 0 2 1
grep -q 'quillo-cups\.so' "$work/driver.err" ||
    { echo "FAIL no printing module: not named: $(cat "$work/driver.err")" >&2; failures=$((failures + 1)); }
cupsd_wait_idle
! ls "$cupsd_dir"/out/*.pdf >/dev/null 2>&1 ||
    { echo "FAIL no printing module: a job was printed" >&2; failures=$((failures + 1)); }
driver=$with_module

# Prints one listing; checks the job's name, the pages and the lines of the PDF.
expect_print() {
    local what=$1 pages=$2 lines=$3
    shift 3
    rm -f "$cupsd_dir"/out/*.pdf
    expect_run "$what: printed" "result 1" "$@"
    jobs=$((jobs + 1))
    cupsd_wait_idle
    local pdf
    pdf=$(ls "$cupsd_dir"/out/*.pdf 2>/dev/null | head -1)
    if [[ -z "$pdf" ]]; then
        echo "FAIL $what: cups-pdf wrote nothing" >&2
        tail -20 "$cupsd_dir/log/error_log" >&2
        failures=$((failures + 1))
        return
    fi
    # The job's name, as cupsd keeps it with the job, and as cups-pdf names
    # the file after it (TitlePref 1, special characters made "_").
    # cupsd writes the job's control file a little after the job is done.
    local control="$cupsd_dir/spool/c$(printf %05d "$jobs")" i
    for i in $(seq 100); do
        [[ -f "$control" ]] && break
        sleep 0.1
    done
    grep -aq 'Quillo! - Druck' "$control" 2>/dev/null ||
        { echo "FAIL $what: job name not in $(basename "$control")" >&2; failures=$((failures + 1)); }
    [[ "$(basename "$pdf")" == "Quillo__-_Druck.pdf" ]] ||
        { echo "FAIL $what: file named $(basename "$pdf")" >&2; failures=$((failures + 1)); }
    local count size
    count=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
    [[ "$count" == "$pages" ]] || { echo "FAIL $what: $count pages, not $pages" >&2; failures=$((failures + 1)); }
    # The page size went with the job: 241 x 297 mm, not the queue's A4.
    size=$(pdfinfo "$pdf" | awk '/^Page size:/ {print $3 "x" $5}')
    [[ "$size" == "683x841" ]] || { echo "FAIL $what: page size $size" >&2; failures=$((failures + 1)); }
    # The heading stands with its baseline on the page's top edge: only what
    # reaches below it is on the page, and pdftotext reads the rest of it.
    local all text
    all=$(pdftotext -layout "$pdf" - | sed -e 's/^ *//' -e 's/  */ /g' -e 's/\f//g' | grep -v '^$')
    grep -q "^Quillo! .* 26.02.2000" <<< "$(head -1 <<< "$all")" ||
        { echo "FAIL $what: heading: $(head -1 <<< "$all")" >&2; failures=$((failures + 1)); }
    text=$(tail -n +2 <<< "$all" | head -n "$(wc -l <<< "$lines")")
    if [[ "$text" != "$lines" ]]; then
        echo "FAIL $what: lines" >&2
        diff <(echo "$lines") <(echo "$text") >&2 || true
        failures=$((failures + 1))
    fi
    pdftoppm -r 60 -png "$pdf" "$pictures/$(tr ' ,' '__' <<< "$what")"
    cp "$pdf" "$pictures/$(tr ' ,' '__' <<< "$what").pdf"
}

expect_print "week detailed German" 1 "26.02.2000, Samstag:
07:00 Täglich
08:15 Zahnarzt Müller
27.02.2000, Sonntag:
07:00 Täglich" 26 2 2000 0 2 1 1
expect_print "week short English" 1 "26.02.2000 Sa 07:00 Täglich
26.02.2000 Sa 08:15 Zahnarzt Müller" 26 2 2000 1 2 0 1
expect_print "month detailed English, two pages" 2 "26.02.2000, Saturday:
07:00 Täglich
08:15 Zahnarzt Müller
27.02.2000, Sunday:" 26 2 2000 1 3 1 1
expect_print "today short German, three pages" 3 "26.02.2000 Sa 07:00 Täglich" 26 2 2000 0 1 0 117

cupsreject "$cupsd_queue"
expect_run "refusing queue" $'FEHLER: Kann nicht auf Drucker zugreifen!\nresult 1' 26 2 2000 0 2 1
expect_run "refusing queue (English)" $'ERROR: Can\'t get the printer!\nresult 1' 26 2 2000 1 2 1

if ((failures > 0)); then
    echo "$failures failures; cupsd log:" >&2
    tail -30 "$cupsd_dir/log/error_log" >&2
    exit 1
fi
echo "all passed"
