#!/usr/bin/env bash
# The program on Wayland (weston, its output shown as a window of an X server): the user clicks
# the main window's close button while a long listing shows its progress window; the listing
# stops and the program ends with exit code 0.
#   listing_close_wayland.sh PROGRAM
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/wayland_session.sh"

start_x_server
# The compositor's output: just larger than the main window with its title bar.
start_weston 800 620
# Zero records from a hole: quick to make; listing them all would take minutes.
truncate -s $((1000000000 * 72)) "$WORKDIR/films.dat"
start_program

find_main_window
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
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before the close"

click_output $CLOSE_X $CLOSE_Y
# Quick on an idle machine; a sanitized build on a busy one takes longer to stop and to exit.
wait_exit 30 || fail "still running 30 s after the close button was clicked"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "listing_close_wayland: passed"
