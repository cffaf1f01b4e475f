#!/usr/bin/env bash
# The program's descriptor limit lowered under it to its first free descriptor: "Создать файл"
# fails, and its box "Too many open files." is drawn and answered, twice, with the window resized
# in between. With the limit raised again the command works, and "Закрыть" ends the program with
# exit code 0.
PROGRAM=$(realpath "$1")
if [ "${2:-}" = sanitized ]; then
    echo "full_descriptor_table: skipped, the sanitizers need descriptors of their own"
    exit 77
fi
source "$(dirname "$0")/x11session.sh"

CREATE="8 456 84 25"    # "Создать файл"
CLOSE="504 496 169 25"  # "Закрыть"

first_free_descriptor() {
    local fd=0
    while [ -e "/proc/$APP_PID/fd/$fd" ]; do fd=$((fd + 1)); done
    echo "$fd"
}

# Presses "Создать файл", waits for the box to be drawn, answers it with Enter.
create_and_answer_box() {
    click_control "$window" $CREATE
    local box
    box=$(find_window "videoteka") || fail "$1: no error box"
    photograph_box "$box" "$WORKDIR/box.png" || fail "$1: the box was never drawn"
    answer_error_box "$box" || fail "$1: the box did not close on Enter"
}

start_x_server
start_program
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"

read -r soft hard < <(prlimit --pid "$APP_PID" --nofile --noheadings --output SOFT,HARD)
limit=$(first_free_descriptor)
# Only the soft limit, so that any user may raise it again.
prlimit --pid "$APP_PID" --nofile="$limit:$hard" || fail "cannot lower the descriptor limit"

create_and_answer_box "first box"
# A resized window needs a new image of itself.
xdotool windowsize --sync "$window" 800 600
settle "$window"
create_and_answer_box "box after resizing"
[ -e "$WORKDIR/exemple.text" ] && fail "exemple.text was made with no descriptor to spare"

prlimit --pid "$APP_PID" --nofile="$soft:$hard" || fail "cannot raise the descriptor limit"
click_control "$window" $CREATE
[ -z "$(xdotool search --onlyvisible --name '^videoteka$' 2>/dev/null)" ] \
    || fail "Создать файл failed with the limit raised again"
[ -e "$WORKDIR/exemple.text" ] || fail "Создать файл made no exemple.text with the limit raised again"

click_control "$window" $CLOSE
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "full_descriptor_table: passed"
