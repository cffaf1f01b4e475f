#!/usr/bin/env bash
# A screen reader's request that the memory left cannot answer. Under an address-space limit of
# ROOM_MIB above what it takes at start-up, the program lists a file of two million records until
# "Out of memory." stops it; then a screen
# reader asks for every cell of the table at once. The program refuses the request (with the box
# "Out of memory." where the room for its answer is what it lacks), the reader gets an error for an
# answer, and the program goes on: the reader can read the last row, and "Закрыть" ends the
# program with exit code 0.
#   screen_reader_memory.sh PROGRAM [sanitized]
# A sanitized program cannot run under an address-space limit: its shadow memory alone is larger,
# so the test skips it. Needs xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi
# (tools/install-deps.sh test).
[ "${2:-}" = sanitized ] && { echo "skipped: a sanitized program"; exit 77; }
PROGRAM=$(realpath "$1")
ROOM_MIB=150
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../support/accessibilitybus.sh"
in_own_session_bus "$0" "$@"
source "$HERE/x11session.sh"

CLIENT=(/usr/bin/python3 "$HERE/atspi_client.py" "$(basename "$PROGRAM")")
RECORDS=2000000

# The texts of the box now showing, read by the screen reader, then the box answered with Enter.
answer_box() {
    local box texts
    box=$(find_window "$(basename "$PROGRAM")") || fail "no box after $1"
    texts=$("${CLIENT[@]}" box) || fail "the screen reader could not read the box after $1"
    [ "$texts" = "Out of memory." ] || fail "the box after $1 says: $texts"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$(basename "$PROGRAM")\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the box after $1 stayed"
}

start_x_server
start_accessibility_bus "$WORKDIR/launcher.log" || fail "the accessibility bus did not start"
truncate -s $((RECORDS * 72)) "$WORKDIR/films.dat"
(cd "$WORKDIR" && exec env LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$PROGRAM" </dev/null >"$WORKDIR/out.log" 2>&1) &
APP_PID=$!
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"
started_kib=$(awk '/^VmSize:/ { print $2 }' "/proc/$APP_PID/status")
prlimit --pid "$APP_PID" --as=$(((started_kib + ROOM_MIB * 1024) * 1024))

click_control "$window" 197 200 121 21               # the title field
type_text "films.dat"
click_control "$window" 8 416 89 25                  # "Открыть файл"
answer_box "the listing"
rows=$("${CLIENT[@]}" rows) || fail "the screen reader could not read the table"
echo "listed $rows of $RECORDS records with $ROOM_MIB MiB of address space above the start's"
[ "$rows" -gt 0 ] && [ "$rows" -lt "$RECORDS" ] || fail "$rows rows listed"

# Refused whatever memory is left; where making room for the answer is what fails, the box says
# so too.
"${CLIENT[@]}" all-cells >"$WORKDIR/all-cells" 2>&1 &
reader=$!
for _ in $(seq 300); do
    kill -0 "$reader" 2>/dev/null || break
    if xdotool search --onlyvisible --name "^$(basename "$PROGRAM")\$" >/dev/null 2>&1; then
        answer_box "the request for every cell"
    fi
    sleep 0.1
done
wait "$reader" || fail "the request for every cell: $(cat "$WORKDIR/all-cells")"
echo "the request for every cell: $(cat "$WORKDIR/all-cells")"
grep -q '^refused ' "$WORKDIR/all-cells" || fail "the request was not refused"

last=$("${CLIENT[@]}" last-row) || fail "the screen reader could not read the last row"
[ "$last" = " |  |  | 0 | 0" ] || fail "the last row reads: $last"
click_control "$window" 504 496 169 25                # "Закрыть"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "screen_reader_memory: passed"
