#!/usr/bin/env bash
# The desktop asks the main window to close while a long listing shows its progress window: the
# listing stops and the program ends with exit code 0.
#   listing_close.sh PROGRAM SEND_CLOSE_REQUEST
PROGRAM=$(realpath "$1")
SEND_CLOSE_REQUEST=$(realpath "$2")
source "$(dirname "$0")/x11session.sh"

start_x_server
truncate -s $((1000000000 * 72)) "$WORKDIR/films.dat"
start_program
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"

click_control "$window" 197 200 121 21               # the title field
type_text "films.dat"
click_control "$window" 8 416 89 25                  # "Открыть файл"
find_window "Открытие файла" >/dev/null || fail "no progress window"

"$SEND_CLOSE_REQUEST" "$window" || fail "the close request was not sent"
# Quick on an idle machine; a sanitized build on a busy one takes longer to stop and to exit.
wait_exit 30 || fail "still running 30 s after the close request"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "listing_close: passed"
