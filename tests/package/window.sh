#!/usr/bin/env bash
# The program as the package installs it opens its window in an X server, and "Закрыть" ends it.
# Usage: window.sh OUT (as left by make_package.sh)
PROGRAM=$1/root/usr/bin/videoteka
source "$(dirname "$0")/../e2e/x11session.sh"

[ -x "$PROGRAM" ] || fail "no installed program"
start_x_server
start_program
window=$(find_window "Видеотека") || { cat "$WORKDIR/out.log" >&2; fail "no window captioned Видеотека"; }
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 729 ] && [ "$HEIGHT" = 544 ] || fail "client size ${WIDTH}x${HEIGHT}, want 729x544"

# A click that lands while a loaded machine is still mapping the window can be lost: try twice.
click_control "$window" 504 496 169 25   # "Закрыть"
wait_exit || { click_control "$window" 504 496 169 25; wait_exit; } || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "window: passed"
