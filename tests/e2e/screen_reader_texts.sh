#!/usr/bin/env bash
# A screen reader reads a title holding a zero byte whole over the accessibility bus, the zero as
# U+FFFD (a D-Bus string holds no U+0000), while the table keeps listing as it does.
#   screen_reader_texts.sh PROGRAM
# Needs xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi (tools/install-deps.sh test).
PROGRAM=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../support/accessibilitybus.sh"
in_own_session_bus "$0" "$@"
source "$HERE/x11session.sh"

CLIENT=(/usr/bin/python3 "$HERE/atspi_client.py" "$(basename "$PROGRAM")")

# Three films, the first titled "ab", a zero byte, "cd".
python3 - "$WORKDIR/films.dat" <<'PYTHON'
import struct, sys
def counted(text, size):
    return bytes([len(text)]) + text.ljust(size, b"\0")
record = lambda title: (counted(title, 20) + counted("драма".encode("cp1251"), 20)
                        + counted("Россия".encode("cp1251"), 15) + bytes([90]) + bytes(5)
                        + struct.pack("<d", 95.5))
films = [record(b"ab\0cd")] + [record(b"film %d" % n) for n in range(2)]
open(sys.argv[1], "wb").write(b"".join(films))
PYTHON

start_x_server
start_accessibility_bus "$WORKDIR/launcher.log" || fail "the accessibility bus did not start"
(cd "$WORKDIR" && exec env LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$PROGRAM" </dev/null >"$WORKDIR/out.log" 2>&1) &
APP_PID=$!
window=$(find_window "Видеотека") || fail "no window captioned Видеотека"

click_control "$window" 197 200 121 21                # the title field
type_text "films.dat"
click_control "$window" 8 416 89 25                   # "Открыть файл"
rows=$("${CLIENT[@]}" rows) || fail "the screen reader could not read the table"
[ "$rows" = 3 ] || fail "$rows rows listed"

first=$("${CLIENT[@]}" first-row) || fail "the screen reader could not read the first row"
echo "the first row reads: $first"
[ "$first" = $'ab\xef\xbf\xbdcd | драма | Россия | 90 | 95.5' ] \
    || fail "the first row reads \"$first\", not ab, U+FFFD, cd and the rest"

click_control "$window" 504 496 169 25                # "Закрыть"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "screen_reader_texts: passed"
