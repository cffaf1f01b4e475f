#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT, as a session manager, a closed terminal and systemd at logout send
# them, close the program as the desktop's close request does: with exit code 0, a long listing
# stopped first, and an error box on screen answered.
#   session_signals.sh PROGRAM
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/x11session.sh"

start_x_server
truncate -s $((1000000000 * 72)) "$WORKDIR/films.dat"

for signal in TERM HUP INT; do
    # While the program waits for input.
    start_program
    find_ready_window "Видеотека" >/dev/null || fail "no window captioned Видеотека"
    kill -s "$signal" "$APP_PID"
    wait_exit 30 || fail "SIG$signal: still running 30 s after the signal while idle"
    [ "$EXIT_CODE" = 0 ] || fail "SIG$signal while idle: exit code $EXIT_CODE"

    # While a listing shows its progress window.
    start_program
    window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"
    click_control "$window" 197 200 121 21               # the title field
    type_text "films.dat"
    click_control "$window" 8 416 89 25                  # "Открыть файл"
    find_window "Открытие файла" >/dev/null || fail "SIG$signal: no progress window"
    kill -s "$signal" "$APP_PID"
    # Quick on an idle machine; a sanitized build on a busy one takes longer to stop and to exit.
    wait_exit 30 || fail "SIG$signal: still running 30 s after the signal during a listing"
    [ "$EXIT_CODE" = 0 ] || fail "SIG$signal during a listing: exit code $EXIT_CODE"
    echo "SIG$signal: exit code 0, idle and during a listing"
done

# While an error box shows: "Вывести в таблицу" with no note file.
start_program
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"
click_control "$window" 237 456 113 25                   # "Вывести в таблицу"
find_window "videoteka" >/dev/null || fail "no error box"
kill -s TERM "$APP_PID"
wait_exit 30 || fail "SIGTERM: still running 30 s after the signal with a box on screen"
[ "$EXIT_CODE" = 0 ] || fail "SIGTERM with a box on screen: exit code $EXIT_CODE"
echo "session_signals: passed"
