#!/usr/bin/env bash
# "Создать файл" and "Записать в файл" put the typed title into exemple.text in code page 1251;
# writing again shows the error box "I/O error 103." captioned "videoteka", and after it is
# dismissed the window takes commands again.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/x11session.sh"

create() { click_control "$window" 8 456 84 25; }     # "Создать файл"
write()  { click_control "$window" 117 456 95 25; }   # "Записать в файл"
note_hex() { od -An -tx1 "$WORKDIR/exemple.text" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

start_x_server
start_program
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"

# Typing through remapped keys now and then drops a character under load: type again then.
for attempt in 1 2 3; do
    click_control "$window" 197 200 121 21            # the title field
    xdotool key ctrl+a BackSpace
    type_text "Время ведьм"
    create
    write
    [ "$(note_hex)" = "c2 f0 e5 ec ff 20 e2 e5 e4 fc ec" ] && break
    echo "typed text came out as: $(note_hex)" >&2
done
[ "$(note_hex)" = "c2 f0 e5 ec ff 20 e2 e5 e4 fc ec" ] || fail "exemple.text holds: $(note_hex)"

write
box=$(find_window "videoteka") || fail "no error box captioned videoteka"
answer_error_box "$box" || fail "the box stayed"

create
[ "$(stat -c %s "$WORKDIR/exemple.text")" = 0 ] || fail "Создать файл after the box did not empty the file"
write
[ "$(note_hex)" = "c2 f0 e5 ec ff 20 e2 e5 e4 fc ec" ] || fail "second write gave: $(note_hex)"

click_control "$window" 504 496 169 25                # "Закрыть"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "note_file: passed"
