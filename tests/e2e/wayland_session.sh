# Shared set-up for the end-to-end scripts on Wayland: weston, its output shown as a window of the
# private X server, and helpers to find and click the program's windows on that output. Source it
# in place of x11session.sh, whose helpers come with it; it expects $PROGRAM to be set.
source "$(dirname "${BASH_SOURCE[0]}")/x11session.sh"

WESTON_PID=""
trap '[ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null || true; cleanup' EXIT

# The main window's client area, below Qt's own title bar.
MAIN_CLIENT_WIDTH=729
MAIN_CLIENT_HEIGHT=544

# Starts weston in the X server with an output of $1 × $2 pixels (OUTPUT_WIDTH, OUTPUT_HEIGHT; its
# window's id in OUTPUT), on a black desktop with no panel and no on-screen keyboard (it would cover
# the window's buttons while a field has the focus), and points the program at it.
start_weston() {
    OUTPUT_WIDTH=$1
    OUTPUT_HEIGHT=$2
    export XDG_RUNTIME_DIR="$WORKDIR/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    cat >"$WORKDIR/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
animation=none
startup-animation=none
[input-method]
path=
EOF
    # On a busy machine weston's X11 backend now and then fails to set itself up ("failed to
    # create compositor backend") and exits; another start goes through.
    OUTPUT=""
    for _ in 1 2 3; do
        weston --config="$WORKDIR/weston.ini" --backend=x11-backend.so --use-pixman \
            --socket=wayland-test --width="$OUTPUT_WIDTH" --height="$OUTPUT_HEIGHT" \
            >>"$WORKDIR/weston.log" 2>&1 &
        WESTON_PID=$!
        for _ in $(seq 200); do
            kill -0 "$WESTON_PID" 2>/dev/null || break
            OUTPUT=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null \
                | head -n1 || true)
            [ -n "$OUTPUT" ] && [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break 2
            sleep 0.1
        done
        kill "$WESTON_PID" 2>/dev/null || true
        wait "$WESTON_PID" 2>/dev/null || true
        WESTON_PID=""
    done
    [ -n "$WESTON_PID" ] \
        || { sed 's/^/weston: /' "$WORKDIR/weston.log" >&2; fail "weston did not start"; }
    # Weston follows the pointer once it has come in from outside the output's window.
    xdotool mousemove --sync $((OUTPUT_WIDTH + 10)) $((OUTPUT_HEIGHT + 10))
    export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
    # Qt's Wayland platform loads Mesa's software driver and unloads it at exit, leaving one
    # allocation of the driver's that LeakSanitizer then finds in no module, so cannot be told from
    # the program's. Leaks are checked in every other test of a sanitized build; not here.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# No ping reaches a Wayland client through the X server, and weston's output window answers none.
# weston hands the program the pointer's moves, the clicks and the keys in the order the X server
# gave them, so what follows an input needs no wait; what follows its effect waits on that.
settle() { :; }

# Moves the pointer to a point of the output, then presses and releases the left button.
click_output() {
    xdotool mousemove --sync --window "$OUTPUT" "$1" "$2"
    xdotool click 1
}

# Photographs the whole output into file $1.
photograph_output() {
    import -window "$OUTPUT" "$1"
}

# The darkest grey in a 13-pixel square around a point of the output, 0 (black) to 255; of the
# photograph $3 instead when given.
darkest_around() {
    local source=${3:-}
    if [ -z "$source" ]; then
        import -window "$OUTPUT" -crop "13x13+$(($1 - 6))+$(($2 - 6))" +repage \
            -format '%[fx:int(255*minima.intensity)]' info:
    else
        convert "$source" -crop "13x13+$(($1 - 6))+$(($2 - 6))" +repage \
            -format '%[fx:int(255*minima.intensity)]' info:
    fi
}

# Finds the main window on an output just larger than it, so that wherever weston places the
# window, it covers the output's middle: it is what stands on the black desktop, with the pointer
# over it, once two screenshots in a row agree on the bounds of what is not black. Its frame is
# Qt's own title bar above the client area, and a border as wide as the sides below it. Sets
# FRAME_X, FRAME_Y, FRAME_WIDTH, FRAME_HEIGHT and the client area's CLIENT_X, CLIENT_Y.
find_main_window() {
    local frame="" last="" i border
    for i in $(seq 100); do
        xdotool mousemove --sync --window "$OUTPUT" $((OUTPUT_WIDTH / 2 + i % 2)) \
            $((OUTPUT_HEIGHT / 2))
        sleep 0.2
        last=$frame
        frame=$(import -window "$OUTPUT" -trim -format '%X %Y %w %h' info: 2>/dev/null | tr -d +)
        read -r FRAME_X FRAME_Y FRAME_WIDTH FRAME_HEIGHT <<<"$frame"
        [ "$frame" = "$last" ] && [ "${FRAME_WIDTH:-0}" -gt $MAIN_CLIENT_WIDTH ] \
            && [ "${FRAME_HEIGHT:-0}" -gt $MAIN_CLIENT_HEIGHT ] && break
    done
    [ "$frame" = "$last" ] && [ "${FRAME_WIDTH:-0}" -gt $MAIN_CLIENT_WIDTH ] \
        || fail "no main window on the desktop ($frame)"
    border=$(((FRAME_WIDTH - MAIN_CLIENT_WIDTH) / 2))
    CLIENT_X=$((FRAME_X + border))
    CLIENT_Y=$((FRAME_Y + FRAME_HEIGHT - border - MAIN_CLIENT_HEIGHT))
}
