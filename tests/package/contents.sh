#!/usr/bin/env bash
# The package holds the program, its desktop files and its documents under /usr and nothing else,
# and declares what the program needs at run time and what it works better with; every dependency
# is met on this machine, so it installs.
# Usage: contents.sh OUT (as left by make_package.sh)
set -euo pipefail
out=$1
deb=$out/package.deb
fail() { echo "FAIL: $*" >&2; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}')
for want in ./usr/bin/videoteka \
            ./usr/share/applications/videoteka.desktop \
            ./usr/share/metainfo/org.example.Videoteka.metainfo.xml \
            ./usr/share/icons/hicolor/32x32/apps/videoteka.png \
            ./usr/share/icons/hicolor/scalable/apps/videoteka.svg \
            ./usr/share/doc/videoteka/copyright \
            ./usr/share/doc/videoteka/changelog.gz \
            ./usr/share/man/man1/videoteka.1.gz \
            ./usr/share/man/ru/man1/videoteka.1.gz \
            ./usr/bin/videoteka-films \
            ./usr/share/man/man1/videoteka-films.1.gz \
            ./usr/share/man/ru/man1/videoteka-films.1.gz \
            ./usr/share/doc/videoteka/examples/films.tsv \
            ./usr/share/doc/videoteka/examples/films.dat \
            ./usr/share/doc/videoteka/spreadsheets.md; do
    grep -qxF "$want" <<<"$files" || fail "$want is not in the package"
done
stray=$(grep -v '^\./usr/' <<<"$files" || true)
[ -z "$stray" ] || fail "files outside /usr: $stray"
dpkg-deb -c "$deb" | awk '{print $2}' | grep -qvx 'root/root' && fail "a file not owned by root"
[ "$(dpkg-deb -f "$deb" Package)" = videoteka ] || fail "package name"

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
names() { grep -qE "(^|, )$2( |,|$)" <<<"$1"; }
# libxlsxwriter for the workbooks videoteka-films writes.
for want in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libxlsxwriter4; do
    names "$depends" "$want" || fail "Depends lacks $want: $depends"
done
# The Tahoma face is loaded from a fixed path, and another face stands in without it: the package
# providing that file is recommended, not required.
tahoma=$(strings -a -e l "$out/root/usr/bin/videoteka" | grep -m1 '/tahoma\.ttf$') \
    || fail "the program names no Tahoma file"
owner=$(dpkg-query -S "$tahoma" | cut -d: -f1) || fail "no installed package provides $tahoma"
names "$recommends" "$owner" || fail "Recommends lacks $owner, which provides $tahoma: $recommends"
names "$depends" "$owner" && fail "$owner is required, but the program runs without it: $depends"
# Without Qt's Wayland plugin a Wayland session runs the program through XWayland.
names "$recommends" qt6-wayland || fail "Recommends lacks qt6-wayland: $recommends"

# Each dependency, or one of its alternatives, is installed here in a version that satisfies it.
IFS=',' read -ra items <<<"$depends"
for item in "${items[@]}"; do
    met=false
    IFS='|' read -ra alternatives <<<"$item"
    for alternative in "${alternatives[@]}"; do
        read -r name relation version <<<"${alternative//[()]/ }"
        status=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$name" 2>/dev/null) || continue
        [ "${status%% *}" = installed ] || continue
        if [ -n "${relation:-}" ]; then
            dpkg --compare-versions "${status#* }" "$relation" "$version" || continue
        fi
        met=true
        break
    done
    $met || fail "dependency not met on this machine: $item"
done
# The film command needs Qt Core alone, and its sample record file lists as its source says.
films=$out/root/usr/bin/videoteka-films
readelf --dynamic "$films" | grep -E 'NEEDED.*libQt6(Gui|Widgets)' && fail "videoteka-films needs Qt's GUI"
examples=$out/root/usr/share/doc/videoteka/examples
LC_ALL=C "$films" list --header --year-base 1900 "$examples/films.dat" | cmp - "$examples/films.tsv" \
    || fail "films.dat does not list as films.tsv"
echo "contents: passed"
