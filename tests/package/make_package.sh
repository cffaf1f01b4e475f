#!/usr/bin/env bash
# Builds the Debian package as `make package` does, with Debian's hardening flags in a build folder
# of its own, leaves it in OUT and unpacks it into OUT/root, the files exactly as it installs them.
# Usage: make_package.sh BUILD_DIR OUT [CMAKE_ARG...]
set -euo pipefail
build=$1 out=$2
shift 2

rm -rf "$out"
mkdir -p "$out"
bash "$(dirname "$0")/../../tools/build-package.sh" "$build" "$out" "$@" >"$out/build.log" 2>&1 \
    || { tail -n 60 "$out/build.log" >&2; echo "FAIL: building the package" >&2; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: want one .deb in $out" >&2; exit 1; }
ln -s "$(basename "${debs[0]}")" "$out/package.deb"
dpkg-deb -x "$out/package.deb" "$out/root"
echo "make_package: $(basename "${debs[0]}")"
