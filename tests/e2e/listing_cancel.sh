#!/usr/bin/env bash
# "Открыть файл" on a record file of a thousand million records, which no machine lists in
# seconds: the progress window appears, Esc (or the "Отмена" button) cancels it, and a click on
# "Создать файл" is answered at once, long before the listing could have ended. Prints how long
# the answer took, and how long the same key or click and the answer take on the idle window,
# which is what xdotool itself costs.
#   listing_cancel.sh PROGRAM [RECORDS] [esc|button]
PROGRAM=$(realpath "$1")
RECORDS=${2:-1000000000}
CANCEL_BY=${3:-esc}
source "$(dirname "$0")/x11session.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_x_server
# Zero records from a hole: quick to make, and nothing to read from the disk.
truncate -s $((RECORDS * 72)) "$WORKDIR/films.dat"
start_program
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"

# Cancels by the key or the button, clicks "Создать файл" and prints the milliseconds until
# exemple.text exists. With a button to press, $1 gives the screen point of its middle.
cancel_and_click() {
    local start
    rm -f "$WORKDIR/exemple.text"
    start=$(now_ms)
    if [ "$CANCEL_BY" = button ]; then
        click_pointer_at $1
    else
        xdotool key Escape
    fi
    click_pointer_at --window "$window" 50 468   # "Создать файл"
    for _ in $(seq 300); do
        [ -e "$WORKDIR/exemple.text" ] && break
        sleep 0.01
    done
    [ -e "$WORKDIR/exemple.text" ] || return 1
    echo $(($(now_ms) - start))
}

# The same on the idle window, with Esc or a click on the label "Название фильма" in place of the
# cancel: what remains is the tools' own delay.
eval "$(xdotool getwindowgeometry --shell "$window")"
idle=$(cancel_and_click "$((X + 60)) $((Y + 208))") || fail "the idle window did not answer"

click_control "$window" 197 200 121 21               # the title field
type_text "films.dat"
click_control "$window" 8 416 89 25                  # "Открыть файл"
progress=$(find_window "Открытие файла") || fail "no progress window"
settle "$progress"                                   # shown after half a second of listing

eval "$(xdotool getwindowgeometry --shell "$progress")"
# "Отмена" sits at the progress window's bottom right, 9 pixels in from either edge.
answered=$(cancel_and_click "$((X + WIDTH - 49)) $((Y + HEIGHT - 21))") \
    || fail "the click was not answered within 3 s of the cancel"
echo "cancel to answered click: ${answered} ms ($CANCEL_BY, $RECORDS records);" \
     "the same on the idle window: ${idle} ms"
# At once: within what the tools cost on the idle window, and a margin for a busy machine.
[ "$answered" -le $((idle + 1500)) ] || fail "the click took ${answered} ms to be answered"
[ -z "$(xdotool search --onlyvisible --name '^Открытие файла$' 2>/dev/null)" ] \
    || fail "the progress window stayed"
[ -z "$(xdotool search --onlyvisible --name '^videoteka$' 2>/dev/null)" ] || fail "an error box"

click_control "$window" 504 496 169 25                # "Закрыть"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "listing_cancel: passed"
