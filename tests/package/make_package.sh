#!/usr/bin/env bash
# Packs the built program into a Debian package in OUT and unpacks it into OUT/root, the files
# exactly as the package installs them.
# Usage: make_package.sh CPACK BUILD_DIR OUT
set -euo pipefail
cpack=$1 build=$2 out=$3

rm -rf "$out"
mkdir -p "$out"
(cd "$build" && "$cpack" -G DEB -B "$out" >"$out/cpack.log" 2>&1) \
    || { cat "$out/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: want one .deb in $out" >&2; exit 1; }
ln -s "$(basename "${debs[0]}")" "$out/package.deb"
dpkg-deb -x "$out/package.deb" "$out/root"
echo "make_package: $(basename "${debs[0]}")"
