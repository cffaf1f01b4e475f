#!/usr/bin/env bash
# Installs the Debian packages of the named groups that are not installed yet.
#   run     building and running the program
#   test    the test suite: GoogleTest, Google Benchmark, an X server and the tools to drive it,
#           a Wayland compositor with Qt's Wayland platform, a window manager, the validators of
#           the installed desktop entry and AppStream metainfo, and the accessibility bus with a
#           scriptable screen reader client (pyatspi), and openpyxl to read workbooks back
#   lint    clang-tidy and clang-format
#   fuzz    clang and its sanitizer runtimes, for libFuzzer
# Usage: tools/install-deps.sh GROUP...
set -euo pipefail

declare -A groups=(
  [run]="build-essential cmake pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
         libxlsxwriter-dev qt6-translations-l10n fonts-wine fonts-dejavu-core fontconfig dpkg-dev file"
  [test]="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-utils
          python3-openpyxl desktop-file-utils appstream lintian dbus-daemon at-spi2-core python3-pyatspi
          libxcb1-dev weston qt6-wayland openbox"
  [lint]="clang-tidy clang-format"
  [fuzz]="clang libclang-rt-14-dev"
)

[ $# -gt 0 ] || { echo "usage: $0 {run|test|lint|fuzz}..." >&2; exit 2; }
missing=()
for group in "$@"; do
  [ -n "${groups[$group]+set}" ] || { echo "$0: unknown group '$group'" >&2; exit 2; }
  for p in ${groups[$group]}; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Debian's sudo drops DEBIAN_FRONTEND, so it is passed through env.
if [ "$(id -u)" -eq 0 ]; then
  as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them as root, then run make again:" >&2
  echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
# Another package manager at work (a fresh desktop's first updates, say) holds these locks; apt
# would fail at once. The wait is said, and apt itself waits out one taken just after.
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
               /var/cache/apt/archives/lock)
lock_holder() {
  local lock device inode
  for lock in "${package_locks[@]}"; do
    read -r device inode < <(stat -c '%d %i' "$lock" 2>/dev/null) || continue
    # apt and dpkg take fcntl locks, which /proc/locks lists as MAJOR:MINOR:INODE in hex, hex
    # and decimal.
    if awk -v id="$(printf '%02x:%02x:%s' $(((device >> 8) & 0xfff)) \
                   $(((device & 0xff) | ((device >> 12) & 0xfff00))) "$inode")" \
        '{ for (i = 1; i <= NF; i++) if ($i == id) found = 1 } END { exit !found }' /proc/locks
    then
      echo "$lock"
      return 0
    fi
  done
  return 1
}
wait_for_package_manager() {
  local held said=""
  while held=$(lock_holder); do
    if [ -z "$said" ]; then
      echo "Waiting for another package manager to finish (it holds $held)..."
      said=1
    fi
    sleep 2
  done
}
lock_wait=(-o DPkg::Lock::Timeout=600)
echo "Installing: ${missing[*]}"
wait_for_package_manager
"${as_root[@]}" apt-get "${lock_wait[@]}" update -qq
wait_for_package_manager
"${as_root[@]}" apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
