#!/usr/bin/env bash
# Builds the program in BUILD_DIR with Debian's compiler and linker flags, hardening included, and
# packs it into a Debian package in OUT_DIR. `make package` and the test suite both build the
# package this way, so the suite checks the binary that users get.
# Usage: tools/build-package.sh BUILD_DIR OUT_DIR [CMAKE_ARG...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR [CMAKE_ARG...]" >&2; exit 2; }
build=$1 out=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

# Every hardening feature: the default set leaves out binding symbols at start-up (-z now). The
# flags are taken in the source folder, which they map to "." in the debug information.
flag() { (cd "$source_dir" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go in with the compiler's.
# The program is all C++, so CFLAGS have nothing to build.
cxxflags="$(flag CXXFLAGS) $(flag CPPFLAGS)"
ldflags=$(flag LDFLAGS)

# The flags are given on every run, not taken from the environment on the first, so that a build
# folder left from an earlier run gets them too. The configuration is the one the suite tests.
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "$@"
cmake --build "$build" --target videoteka -j "${JOBS:-$(nproc)}"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out"
