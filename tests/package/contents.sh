#!/usr/bin/env bash
# The package holds the program and its desktop files under /usr and nothing else, and declares what
# the program needs at run time; every declared dependency is met on this machine, so it installs.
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
            ./usr/share/doc/videoteka/copyright; do
    grep -qxF "$want" <<<"$files" || fail "$want is not in the package"
done
stray=$(grep -v '^\./usr/' <<<"$files" || true)
[ -z "$stray" ] || fail "files outside /usr: $stray"
dpkg-deb -c "$deb" | awk '{print $2}' | grep -qvx 'root/root' && fail "a file not owned by root"
[ "$(dpkg-deb -f "$deb" Package)" = videoteka ] || fail "package name"

depends=$(dpkg-deb -f "$deb" Depends)
has_dependency() { grep -qE "(^|, )$1( |,|$)" <<<"$depends"; }
for want in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    has_dependency "$want" || fail "Depends lacks $want: $depends"
done
# The Tahoma face is loaded from a fixed path: the package providing that file must be declared.
tahoma=$(strings -a -e l "$out/root/usr/bin/videoteka" | grep -m1 '/tahoma\.ttf$') \
    || fail "the program names no Tahoma file"
owner=$(dpkg-query -S "$tahoma" | cut -d: -f1) || fail "no installed package provides $tahoma"
has_dependency "$owner" || fail "Depends lacks $owner, which provides $tahoma: $depends"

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
echo "contents: passed"
