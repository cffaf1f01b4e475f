#!/usr/bin/env bash
# Two copies of the program in one folder. While copy A has exemple.text open for writing, copy B's
# "Создать файл" and "Удалить файл" fail with the box "I/O error 32." and leave the file as it was,
# and A's title reaches the file afterwards. Every other pair of commands is tested between two
# processes without windows (tests/unit/two_copies_test.cpp).
# With "nobody" as the second argument, B runs as that user and A with umask 077 in a folder open
# to all, so that B may not even read the note file A makes: B's delete is refused all the same.
PROGRAM=$(realpath "$1")
B_USER=${2:-}
source "$(dirname "$0")/x11session.sh"

B_RUN=()
if [ "$B_USER" = nobody ]; then
    [ "$(id -u)" = 0 ] || { echo "two_copies: only root can run a copy as nobody"; exit 77; }
    chmod 0777 "$WORKDIR"
    # Where nobody can run it: the build folder may lie in one that only root can enter.
    install -m 0755 "$PROGRAM" "$WORKDIR/videoteka"
    PROGRAM=$WORKDIR/videoteka
    B_RUN=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent)
fi

B_PID=""
trap '[ -n "$B_PID" ] && kill "$B_PID" 2>/dev/null || true; cleanup' EXIT

# Client rectangles of the controls used here: left top width height.
CREATE="8 456 84 25"      # "Создать файл"
WRITE="117 456 95 25"     # "Записать в файл"
DELETE="264 496 155 25"   # "Удалить файл"
OPEN="8 416 89 25"        # "Открыть файл"
TITLE="197 200 121 21"    # the title field
CLOSE="504 496 169 25"    # "Закрыть"

note() { od -An -c "$WORKDIR/exemple.text" 2>/dev/null | tr -d ' \n' || echo "(missing)"; }

# Waits up to 10 s for exemple.text to hold $1 (as note prints it).
wait_note() {
    for _ in $(seq 100); do
        [ "$(note)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The window of one copy, by its process: name pid.
copy_window() { xdotool search --all --onlyvisible --pid "$1" --name '^Видеотека$' | head -n1; }

# The windows stand side by side: a click lands on the one meant, and keys go where it clicked.
set_title() {
    click_control "$1" $TITLE
    xdotool key ctrl+a BackSpace
    xdotool type --delay 50 "$2"
}

# Prints the id of the error box of the copy with process id $1, waiting up to 10 s.
error_box() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --all --onlyvisible --pid "$1" --name '^videoteka$' 2>/dev/null \
            | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Photographs the box of copy $1 into $2 and answers it.
take_box() {
    local box
    box=$(error_box "$1") || fail "no error box in copy $1"
    photograph_box "$box" "$2" || fail "no picture of the box"
    answer_error_box "$box" || fail "the box stayed"
}

same_picture() { compare -metric AE "$1" "$2" null: 2>/dev/null; }

start_x_server 1600
SAVED_UMASK=$(umask)
[ "$B_USER" = nobody ] && umask 077
start_program
umask "$SAVED_UMASK"
A_PID=$APP_PID
(cd "$WORKDIR" && exec "${B_RUN[@]}" env LC_ALL=C.UTF-8 "$PROGRAM" </dev/null >"$WORKDIR/b.log" 2>&1) &
B_PID=$!
find_window "Видеотека" >/dev/null || fail "no window"
for _ in $(seq 100); do
    a=$(copy_window "$A_PID" || true)
    b=$(copy_window "$B_PID" || true)
    [ -n "$a" ] && [ -n "$b" ] && break
    sleep 0.1
done
[ -n "$a" ] && [ -n "$b" ] || fail "the two windows did not both show"
xdotool windowmove --sync "$b" 800 0

# The box that says "I/O error 32.", made by B alone: the note file it created is open for writing,
# so opening it as a record file is refused by B itself. B's write then closes it.
set_title "$b" "exemple.text"
click_control "$b" $CREATE
wait_note "" || fail "B's create left: $(note)"
click_control "$b" $OPEN
take_box "$B_PID" "$WORKDIR/sharing.png"
click_control "$b" $WRITE
wait_note "exemple.text" || fail "B could not write and close its note file: $(note)"

# A empties the file and keeps it open for writing: B's create is refused. A's title reaches the
# file.
set_title "$a" "AAAAAAAAAA"
click_control "$a" $CREATE
wait_note "" || fail "A's create left: $(note)"
click_control "$b" $CREATE
take_box "$B_PID" "$WORKDIR/create.png"
same_picture "$WORKDIR/sharing.png" "$WORKDIR/create.png" || fail "B's create did not say I/O error 32."
[ "$(note)" = "" ] || fail "B's refused create changed the file: $(note)"
click_control "$a" $WRITE
wait_note "AAAAAAAAAA" || fail "A's write left: $(note)"

# A makes the file anew, its own (for A alone with "nobody"), and keeps it open for writing: B's
# delete is refused, and A's title reaches the file.
click_control "$a" $DELETE
wait_note "(missing)" || fail "A's delete left the file"
click_control "$a" $CREATE
wait_note "" || fail "A's create left: $(note)"
if [ "$B_USER" = nobody ]; then
    [ "$(stat -c %a "$WORKDIR/exemple.text")" = 600 ] || fail "A's file is not for A alone"
fi
click_control "$b" $DELETE
take_box "$B_PID" "$WORKDIR/delete.png"
same_picture "$WORKDIR/sharing.png" "$WORKDIR/delete.png" || fail "B's delete did not say I/O error 32."
[ -e "$WORKDIR/exemple.text" ] || fail "B deleted the file A has open"
click_control "$a" $WRITE
wait_note "AAAAAAAAAA" || fail "lost text: $(note)"

click_control "$b" $CLOSE
click_control "$a" $CLOSE
wait_exit || fail "A did not end"
[ "$EXIT_CODE" = 0 ] || fail "A's exit code $EXIT_CODE"
wait "$B_PID" || fail "B's exit code $?"
B_PID=""
echo "two_copies: passed"
