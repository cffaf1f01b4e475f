#!/usr/bin/env bash
# Debian's package checker finds nothing in the package, down to its informational and pedantic
# tags: the hardening of the binary (fortified functions, read-only relocations bound at start-up)
# shows only at those levels.
# Usage: lintian.sh OUT (as left by make_package.sh)
set -euo pipefail
out=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package is our own build, so checking it as root (as CI runs) is safe: say so, and lintian
# keeps its warning about root to itself.
as_root=()
[ "$(id -u)" -ne 0 ] || as_root=(--allow-root)
lintian "${as_root[@]}" --display-info --pedantic --display-experimental \
        --fail-on error,warning,info,pedantic,experimental "$out/package.deb" \
    || fail "lintian found the tags above"
echo "lintian: passed"
