#!/usr/bin/env bash
# The package's version, its changelog and its AppStream metainfo tell the same releases: every
# changelog entry has a release of the same version and date in the metainfo, newest first, and
# the newest is the package's version, which the manual pages (English and Russian) name too.
# Usage: release.sh OUT (as left by make_package.sh)
set -euo pipefail
out=$1
root=$out/root
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(dpkg-deb -f "$out/package.deb" Version)
changelog=$out/changelog
zcat "$root/usr/share/doc/videoteka/changelog.gz" >"$changelog"
# One "version date" line per entry, newest first; the date as written, whatever its time zone.
changes=$(dpkg-parsechangelog -l "$changelog" --all --format rfc822 | grep -E '^(Version|Date):' \
    | while read -r field value; do
          case $field in
              Version:) entry=$value ;;
              Date:) read -r _ day month year _ <<<"$value"
                     echo "$entry $(date -d "$day $month $year" +%F)" ;;
          esac
      done)
[ -n "$changes" ] || fail "the changelog has no entry"
[ "${changes%% *}" = "$version" ] || fail "newest changelog entry ${changes%% *}, package $version"

metainfo=$root/usr/share/metainfo/org.example.Videoteka.metainfo.xml
releases=$(sed -n 's:.*<release version="\([^"]*\)" date="\([^"]*\)".*:\1 \2:p' "$metainfo")
[ "$releases" = "$changes" ] || fail "metainfo releases:
$releases
changelog entries:
$changes"

for page in man/man1/videoteka.1.gz man/ru/man1/videoteka.1.gz; do
    heading=$(zcat "$root/usr/share/$page" | grep '^\.TH') || fail "no manual page $page"
    grep -q "^\.TH VIDEOTEKA 1 [^ ]* \"videoteka $version\"" <<<"$heading" \
        || fail "the manual page $page is not that of videoteka $version: $heading"
done
# Where man looks for Russian pages: `man -L ru videoteka` shows this one.
MANPATH=$root/usr/share/man man -L ru videoteka 2>/dev/null | grep -q '^ИМЯ$' \
    || fail "man -L ru videoteka shows no Russian page"
# The film command's pages, English and Russian, and the command itself name the version too.
for films_page in man1/videoteka-films.1.gz ru/man1/videoteka-films.1.gz; do
    page=$(zcat "$root/usr/share/man/$films_page")
    grep -q "^\.TH VIDEOTEKA-FILMS 1 [^ ]* \"videoteka $version\"" <<<"$page" \
        || fail "$films_page is not that of videoteka $version: $(grep '^\.TH' <<<"$page")"
done
[ "$("$root/usr/bin/videoteka-films" --version)" = "videoteka-films $version" ] \
    || fail "videoteka-films --version: $("$root/usr/bin/videoteka-films" --version)"
echo "release: $version, $(wc -l <<<"$changes") release(s)"
