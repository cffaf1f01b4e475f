#!/usr/bin/env bash
# The program on Wayland (weston, its output shown as a window of an X server): the user clicks
# the main window's close button while a long listing shows its progress window; the listing
# stops and the program ends with exit code 0.
#   listing_close_wayland.sh PROGRAM
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/x11session.sh"

WESTON_PID=""
trap '[ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null || true; cleanup' EXIT

# The compositor's output: just larger than the main window with its title bar, so that wherever
# weston places the window, it covers the output's middle.
OUTPUT_WIDTH=800
OUTPUT_HEIGHT=620
CLIENT_WIDTH=729
CLIENT_HEIGHT=544

# Starts weston in the X server, on a black desktop with no panel and no on-screen keyboard (it
# would cover the window's buttons while a field has the focus), and points the program at it.
start_weston() {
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
            --socket=wayland-test --width=$OUTPUT_WIDTH --height=$OUTPUT_HEIGHT \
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
}

# Moves the pointer to a point of the output, then presses and releases the left button.
click_output() {
    xdotool mousemove --sync --window "$OUTPUT" "$1" "$2"
    sleep 0.2
    xdotool click 1
    sleep 0.3
}

# The darkest grey in a 13-pixel square of the output around a point, 0 (black) to 255.
darkest_around() {
    import -window "$OUTPUT" -crop "13x13+$(($1 - 6))+$(($2 - 6))" +repage \
        -format '%[fx:int(255*minima.intensity)]' info:
}

start_x_server
start_weston
# Zero records from a hole: quick to make; listing them all would take minutes.
truncate -s $((1000000000 * 72)) "$WORKDIR/films.dat"
start_program

# The main window is what stands on the black desktop, with the pointer over it: the bounds of
# what is not black, once two screenshots in a row agree on them. Its frame is Qt's own title bar
# above the client area, and a border as wide as the sides below it.
frame=""
for i in $(seq 100); do
    xdotool mousemove --sync --window "$OUTPUT" $((OUTPUT_WIDTH / 2 + i % 2)) $((OUTPUT_HEIGHT / 2))
    sleep 0.2
    last=$frame
    frame=$(import -window "$OUTPUT" -trim -format '%X %Y %w %h' info: 2>/dev/null | tr -d +)
    read -r FRAME_X FRAME_Y FRAME_WIDTH FRAME_HEIGHT <<<"$frame"
    [ "$frame" = "$last" ] && [ "${FRAME_WIDTH:-0}" -gt $CLIENT_WIDTH ] \
        && [ "${FRAME_HEIGHT:-0}" -gt $CLIENT_HEIGHT ] && break
done
[ "$frame" = "$last" ] && [ "${FRAME_WIDTH:-0}" -gt $CLIENT_WIDTH ] \
    || fail "no main window on the desktop ($frame)"
border=$(((FRAME_WIDTH - CLIENT_WIDTH) / 2))
CLIENT_X=$((FRAME_X + border))
CLIENT_Y=$((FRAME_Y + FRAME_HEIGHT - border - CLIENT_HEIGHT))
# The title bar's close button, 17 pixels in from the frame's right edge, in the bar's middle.
CLOSE_X=$((FRAME_X + FRAME_WIDTH - 17))
CLOSE_Y=$(((FRAME_Y + CLIENT_Y) / 2))
[ "$(darkest_around $CLOSE_X $CLOSE_Y)" -lt 64 ] || fail "no close button in the active title bar"

click_output $((CLIENT_X + 197 + 60)) $((CLIENT_Y + 200 + 10))   # the title field
type_text "films.dat"
click_output $((CLIENT_X + 8 + 44)) $((CLIENT_Y + 416 + 12))     # "Открыть файл"
# The progress window takes the focus from the main window, whose close button turns grey.
for _ in $(seq 100); do
    [ "$(darkest_around $CLOSE_X $CLOSE_Y)" -ge 128 ] && break
    sleep 0.2
done
[ "$(darkest_around $CLOSE_X $CLOSE_Y)" -ge 128 ] || fail "no progress window took the focus"
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before the close"

click_output $CLOSE_X $CLOSE_Y
# Quick on an idle machine; a sanitized build on a busy one takes longer to stop and to exit.
wait_exit 30 || fail "still running 30 s after the close button was clicked"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "listing_close_wayland: passed"
