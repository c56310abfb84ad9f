#!/usr/bin/env bash
# `cmake --install` into a scratch folder: every file where a desktop looks
# for it, each valid for its own checker, and the installed program answering
# --help and --version without a display.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build" --prefix /usr/local >"$root.log" 2>&1 || { cat "$root.log"; exit 1; }
rm -f "$root.log"
p=$root/usr/local
fail() { echo "FAIL: $*" >&2; exit 1; }

for f in bin/quillo bin/quillo-lock share/quillo/Quillo!.hlp share/applications/io.github.quillo.Quillo.desktop \
         share/metainfo/io.github.quillo.Quillo.metainfo.xml \
         share/icons/hicolor/scalable/apps/quillo.svg share/icons/hicolor/48x48/apps/quillo.png \
         share/icons/hicolor/64x64/apps/quillo.png share/icons/hicolor/128x128/apps/quillo.png \
         share/man/man1/quillo.1.gz share/man/man1/quillo-lock.1.gz share/doc/quillo/copyright share/doc/quillo/changelog.gz; do
    [[ -f $p/$f ]] || fail "not installed: $f"
done
for size in 48 64 128; do
    [[ $(identify -format '%wx%h' "$p/share/icons/hicolor/${size}x${size}/apps/quillo.png") == "${size}x${size}" ]] ||
        fail "the ${size} px icon is not ${size} px"
done

desktop-file-validate "$p/share/applications/io.github.quillo.Quillo.desktop" || fail "desktop-file-validate"
# Not even a warning or a hint: the component id is a reverse domain name, its
# desktop entry named after it, the names before it kept as provided and
# replaced.
metainfo=$p/share/metainfo/io.github.quillo.Quillo.metainfo.xml
validation=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli validate: $validation"
! grep -E '^[EWI]: ' <<<"$validation" || fail "appstreamcli validate reports: $validation"
component=$(sed -n 's:^  <id>\(.*\)</id>$:\1:p' "$metainfo")
[[ $metainfo == */$component.metainfo.xml && -f $p/share/applications/$component.desktop ]] ||
    fail "the metadata file and the desktop entry are not named after the component id '$component'"
grep -qF "<launchable type=\"desktop-id\">$component.desktop</launchable>" "$metainfo" ||
    fail "the component launches another desktop entry"
# What a menu or a software centre knew the program by before.
tr -d ' \n' <"$metainfo" | grep -qF '<id>quillo.desktop</id></provides>' || fail "the old desktop entry is not provided"
tr -d ' \n' <"$metainfo" | grep -qF '<replaces><id>quillo</id></replaces>' || fail "the old component is not replaced"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$p/share/man/man1/quillo.1.gz" 2>&1 >/dev/null || true)
[[ -z $warnings ]] || fail "the manual page has warnings: $warnings"
for option in --data-dir --export-ics --import-ics --help --version; do
    zcat "$p/share/man/man1/quillo.1.gz" | grep -q -- "${option//-/\\\\-}" || fail "the manual page leaves out $option"
done

run() { env -i PATH="$PATH" HOME="$root/home" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$p/bin/quillo" "$@"; }
help=$(run --help) || fail "--help without a display did not end with 0"
for option in --data-dir --export-ics --import-ics --version; do
    grep -q -- "$option" <<<"$help" || fail "--help leaves out $option"
done
[[ $(run --version) == "Quillo! V1.5" ]] || fail "--version"
[[ ! -e $root/home ]] || fail "--help or --version made files"
echo ok
