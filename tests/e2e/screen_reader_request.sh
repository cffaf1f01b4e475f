#!/usr/bin/env bash
# A screen reader's request for every cell of a long table at once (GetChildren, as some clients
# send it): the program refuses it with an error answer, whatever memory is left, without a box;
# it stays on the accessibility bus, the reader goes on reading cells, and "Закрыть" ends the
# program with exit code 0. A request for every cell of a short table is answered. Prints how long
# the refusal took and the memory the program kept after it.
#   screen_reader_request.sh PROGRAM [sanitized]
# Needs xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi (tools/install-deps.sh test).
# A sanitized program's leak check would report what Qt's bridge loses with the refusal.
[ "${2:-}" = sanitized ] && { echo "skipped: a sanitized program"; exit 77; }
PROGRAM=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../support/accessibilitybus.sh"
in_own_session_bus "$0" "$@"
source "$HERE/x11session.sh"

CLIENT=(/usr/bin/python3 "$HERE/atspi_client.py" "$(basename "$PROGRAM")")
RECORDS=1000000

resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$APP_PID/status"; }

start_x_server
start_accessibility_bus "$WORKDIR/launcher.log" || fail "the accessibility bus did not start"
truncate -s $((RECORDS * 72)) "$WORKDIR/films.dat"
(cd "$WORKDIR" && exec env LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$PROGRAM" </dev/null >"$WORKDIR/out.log" 2>&1) &
APP_PID=$!
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"

# The loaded table: five rows of five cells, answered whole.
short=$("${CLIENT[@]}" all-cells) || fail "the request for every cell of the short table failed"
[ "$short" = "children 25" ] || fail "the short table's cells: $short"

click_control "$window" 197 200 121 21               # the title field
type_text "films.dat"
click_control "$window" 8 416 89 25                  # "Открыть файл"
rows=""
for _ in $(seq 100); do
    rows=$("${CLIENT[@]}" rows 2>/dev/null || true)
    [ "$rows" = "$RECORDS" ] && break
    sleep 0.2
done
[ "$rows" = "$RECORDS" ] || fail "listed $rows rows of $RECORDS"

for attempt in first second third; do
    before_kib=$(resident_kib)
    started=$(date +%s%N)
    answer=$("${CLIENT[@]}" all-cells) || fail "the $attempt request for every cell: $answer"
    took_ms=$((($(date +%s%N) - started) / 1000000))
    after_kib=$(resident_kib)
    echo "the $attempt request for every one of $((RECORDS * 5 + 5)) cells: $answer" \
         "after $took_ms ms; the program keeps $(((after_kib - before_kib) / 1024)) MiB more"
    case "$answer" in refused\ *) ;; *) fail "the $attempt request was not refused" ;; esac
    rows=$("${CLIENT[@]}" rows) || fail "off the accessibility bus after the $attempt request"
    [ "$rows" = "$RECORDS" ] || fail "the table has $rows rows after the $attempt request"
    last=$("${CLIENT[@]}" last-row) || fail "the last row cannot be read after the $attempt request"
    [ "$last" = " |  |  | 0 | 0" ] || fail "the last row reads: $last"
    first=$("${CLIENT[@]}" first-row) || fail "the first row cannot be read"
    [ "$first" = " |  |  | 0 | 0" ] || fail "the first row reads: $first"
done
if xdotool search --onlyvisible --name "^$(basename "$PROGRAM")\$" >/dev/null 2>&1; then
    fail "a box showed for the refused request"
fi

click_control "$window" 504 496 169 25                # "Закрыть"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "screen_reader_request: passed"
