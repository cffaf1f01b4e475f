#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as installed pass their validators and point at what
# the package installs: the program, its icon, and the desktop entry by its id.
# Usage: desktop_files.sh OUT (as left by make_package.sh)
set -euo pipefail
root=$1/root
fail() { echo "FAIL: $*" >&2; exit 1; }

entry=$root/usr/share/applications/videoteka.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
key() { sed -n "s/^$1=//p" "$entry"; }
[ -x "$root/usr/bin/$(key Exec)" ] || fail "Exec names no installed program"
[ -f "$root/usr/share/icons/hicolor/32x32/apps/$(key Icon).png" ] || fail "Icon names no icon"
grep -qx 'Categories=.*Database;.*' "$entry" || fail "not a catalogue: $(key Categories)"
grep -q '^Categories=.*\(AudioVideo\|Player\)' "$entry" && fail "a catalogue, not a player"
grep -qx 'Comment\[en\]=.*' "$entry" || fail "no English Comment"

metainfo=$root/usr/share/metainfo/org.example.Videoteka.metainfo.xml
# Without the network: the addresses are on the domain reserved for examples, which has no hosts.
# Pedantic hints count too, all but two the project keeps on purpose:
# - cid-contains-uppercase-letter: the ID ends in the program's name, capitalised, as desktop
#   application IDs are (org.example.FooViewer); it moves to the project's own domain when it has
#   one.
# - summary-first-word-not-capitalized: the validator knows only the capitals A to Z, and the
#   summary is Russian: "Список ...".
report=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) \
    || { echo "$report" >&2; fail "appstreamcli validate"; }
echo "$report"
kept='cid-contains-uppercase-letter|summary-first-word-not-capitalized'
issues=$(grep -E '^[EWIP]: ' <<<"$report" | grep -vE "^.: [^ ]+:[0-9~]+: ($kept)( |$)" || true)
[ -z "$issues" ] || fail "appstreamcli validate --pedantic: $issues"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$root/usr/share/applications/$launchable" ] || fail "launchable $launchable not installed"
for lang in '' ' xml:lang="en"'; do
    grep -q "<summary$lang>" "$metainfo" || fail "no summary for '$lang'"
done
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "licence"
grep -q '<image>.*/window\.png</image>' "$metainfo" || fail "no screenshot"
echo "desktop_files: passed"
