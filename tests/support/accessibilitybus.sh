# The accessibility bus as a desktop session starts it, in a session bus of the script's own, so
# that no screen reader of the desktop takes part, and with settings of its own: the bus reads
# whether accessibility is on from GSettings, whose user database (dconf's, in ~/.config) says so
# on any machine where a screen reader has run. Source it.

# Runs the sourcing script again inside a session bus of its own, unless it already is:
#   in_own_session_bus "$0" "$@"
in_own_session_bus() {
    [ -n "${VIDEOTEKA_OWN_SESSION_BUS:-}" ] && return 0
    export VIDEOTEKA_OWN_SESSION_BUS=1
    local settings status=0
    settings=$(mktemp -d)
    XDG_CONFIG_HOME=$settings GSETTINGS_BACKEND=memory dbus-run-session -- bash "$@" \
        2> >(grep --line-buffered -v '^dbus-daemon\[' >&2) || status=$?
    rm -rf "$settings"
    exit "$status"
}

# Starts the accessibility bus, whose registry starts on demand, with its output in file $1, and
# waits until it answers. Sets ACCESSIBILITY_BUS_PID; returns 1 when it does not come up. Its
# settings are the defaults, held in memory, whatever the user has set.
start_accessibility_bus() {
    GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1" 2>&1 &
    ACCESSIBILITY_BUS_PID=$!
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
