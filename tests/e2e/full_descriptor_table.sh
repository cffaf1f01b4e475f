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

# xdotool's --sync waits out its 15 s when the pointer already stands where it is sent: move it
# away first.
press() {
    xdotool mousemove 1023 767
    click_control "$window" $1
}

first_free_descriptor() {
    local fd=0
    while [ -e "/proc/$APP_PID/fd/$fd" ]; do fd=$((fd + 1)); done
    echo "$fd"
}

# The darkest pixel of the box's upper half, right of its icon, from 0 (black) to 1 (white): the
# text is drawn there. A box mapped but never painted is all background.
box_text_darkness() {
    import -window "$1" "$WORKDIR/box.png" 2>/dev/null || { echo 1; return; }
    convert "$WORKDIR/box.png" -crop 65%x50%+50+0 +repage -colorspace Gray \
        -format '%[fx:minima]' info: 2>/dev/null || echo 1
}

# Presses "Создать файл", waits for the box to be drawn, answers it with Enter.
create_and_answer_box() {
    press "$CREATE"
    local box darkness=1
    box=$(find_window "videoteka") || fail "$1: no error box"
    for _ in $(seq 50); do
        darkness=$(box_text_darkness "$box")
        awk -v d="$darkness" 'BEGIN { exit !(d < 0.5) }' && break
        sleep 0.1
    done
    awk -v d="$darkness" 'BEGIN { exit !(d < 0.5) }' \
        || fail "$1: the box was never drawn (darkest text pixel $darkness)"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    for _ in $(seq 50); do
        [ -z "$(xdotool search --onlyvisible --name '^videoteka$' 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "$1: the box did not close on Enter"
}

start_x_server
start_program
window=$(find_window "Видеотека") || fail "no window captioned Видеотека"
sleep 1

read -r soft hard < <(prlimit --pid "$APP_PID" --nofile --noheadings --output SOFT,HARD)
limit=$(first_free_descriptor)
# Only the soft limit, so that any user may raise it again.
prlimit --pid "$APP_PID" --nofile="$limit:$hard" || fail "cannot lower the descriptor limit"

create_and_answer_box "first box"
# A resized window needs a new image of itself.
xdotool windowsize --sync "$window" 800 600
sleep 0.5
create_and_answer_box "box after resizing"
[ -e "$WORKDIR/exemple.text" ] && fail "exemple.text was made with no descriptor to spare"

prlimit --pid "$APP_PID" --nofile="$soft:$hard" || fail "cannot raise the descriptor limit"
press "$CREATE"
[ -z "$(xdotool search --onlyvisible --name '^videoteka$' 2>/dev/null)" ] \
    || fail "Создать файл failed with the limit raised again"
[ -e "$WORKDIR/exemple.text" ] || fail "Создать файл made no exemple.text with the limit raised again"

press "$CLOSE"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "full_descriptor_table: passed"
