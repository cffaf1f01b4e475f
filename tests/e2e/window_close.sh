#!/usr/bin/env bash
# The window opens with its caption and client size, is photographed, and "Закрыть" ends the
# program with exit code 0.
PROGRAM=$(realpath "$1")
SCREENSHOT=$2
source "$(dirname "$0")/x11session.sh"

start_x_server
start_program
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"

geometry=$(xdotool getwindowgeometry --shell "$window")
eval "$geometry"
[ "$WIDTH" = 729 ] && [ "$HEIGHT" = 544 ] || fail "client size ${WIDTH}x${HEIGHT}, want 729x544"

import -window "$window" "$SCREENSHOT" || fail "no screenshot"

click_control "$window" 504 496 169 25   # "Закрыть"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "window_close: passed"
