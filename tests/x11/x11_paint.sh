#!/usr/bin/env bash
# The saver window's drawing by xcb (paint_probe) on an Xvfb of its own:
# what the server shows is exactly what was put, filled and copied.
#
#   x11_paint.sh PAINT_PROBE SCREENSHOT_DIR
set -euo pipefail

[[ $# -eq 2 ]] || { echo "usage: $0 PAINT_PROBE SCREENSHOT_DIR" >&2; exit 2; }
test_name=x11_paint
probe=$(realpath -- "$1") shots=$(realpath -m -- "$2")
# Not used here; the harness's failure report reads them.
quillo=true fixture=true main_title=

# shellcheck source=x11_harness.sh
source "$(dirname -- "$(realpath -- "$0")")/x11_harness.sh"
begin_test qpaint

start_xvfb display
env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
    LC_ALL=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$harness_dir/lsan.supp:print_suppressions=0" \
    "$probe" >"$work/probe.log" 2>&1 || { cat "$work/probe.log" >&2; fail "the drawing differs from what was drawn"; }
cat "$work/probe.log"
echo "PASS [$test_name]"
