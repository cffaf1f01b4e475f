#!/usr/bin/env bash
# A test's accessibility bus keeps to settings of its own: a user whose desktop settings turn
# accessibility on (toolkit-accessibility in dconf's database, as on any machine where Orca has
# run) does not turn it on for the test, where the program would take its listing's "off" case
# as on.
#   accessibility_settings.sh
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../support/accessibilitybus.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

is_enabled() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Get string:org.a11y.Status string:IsEnabled \
        | awk '/boolean/ { print $3 }'
}

if [ -z "${VIDEOTEKA_OWN_SESSION_BUS:-}" ]; then
    # A user of their own, whose settings say accessibility is on.
    HOME=$(mktemp -d)
    export HOME
    trap 'rm -rf "$HOME"' EXIT
    unset XDG_CONFIG_HOME GSETTINGS_BACKEND
    dbus-run-session -- gsettings set org.gnome.desktop.interface toolkit-accessibility true \
        2>/dev/null || fail "cannot set the user's settings"
    [ -s "$HOME/.config/dconf/user" ] || fail "the user's settings were not written"
    [ "$(gsettings get org.gnome.desktop.interface toolkit-accessibility 2>/dev/null)" = true ] \
        || fail "the user's settings do not say accessibility is on"
    in_own_session_bus "$0" "$@"
fi

WORKDIR=$(mktemp -d)
trap '[ -n "${ACCESSIBILITY_BUS_PID:-}" ] && kill "$ACCESSIBILITY_BUS_PID" 2>/dev/null; rm -rf "$WORKDIR"' EXIT
start_accessibility_bus "$WORKDIR/launcher.log" || fail "the accessibility bus did not start"
enabled=$(is_enabled)
echo "accessibility on the test's bus, with the user's settings saying on: $enabled"
[ "$enabled" = false ] || fail "the user's settings reached the test's accessibility bus"
echo "accessibility_settings: passed"
