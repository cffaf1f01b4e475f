#!/usr/bin/env bash
# Debian's package checker finds no error and no warning in the package, and the binary is bound
# at start-up with read-only relocations. Informational and pedantic tags are shown, not failed:
# whether the binary calls a fortified function depends on what the compiler could prove of its
# calls, not on the flags it was built with.
# Usage: lintian.sh OUT (as left by make_package.sh)
set -euo pipefail
out=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package is our own build, so checking it as root (as CI runs) is safe: say so, and lintian
# keeps its warning about root to itself.
as_root=()
[ "$(id -u)" -ne 0 ] || as_root=(--allow-root)
lintian "${as_root[@]}" --display-info --pedantic --display-experimental \
        --fail-on error,warning "$out/package.deb" \
    || fail "lintian found the errors or warnings above"

program="$out/root/usr/bin/videoteka"
readelf --dynamic "$program" | grep -q 'FLAGS.*BIND_NOW' || fail "the program is not bound at start-up"
readelf --program-headers "$program" | grep -q 'GNU_RELRO' || fail "the program has no RELRO segment"
echo "lintian: passed"
