#!/usr/bin/env bash
# Two copies of the program in one folder. While copy A has exemple.text open for writing, copy B's
# "Создать файл" and "Удалить файл" fail with the box "I/O error 32." and leave the file as it was,
# and A's title reaches the file afterwards. A copy listing a record file and another positioning it
# for appending both succeed.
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
APPEND="376 456 105 25"   # "Добавить запись"
TITLE="197 200 121 21"    # the title field
CLOSE="504 496 169 25"    # "Закрыть"

note() { od -An -c "$WORKDIR/exemple.text" 2>/dev/null | tr -d ' \n' || echo "(missing)"; }

# The window of one copy, by its process: name pid.
copy_window() { xdotool search --all --onlyvisible --pid "$1" --name '^Видеотека$' | head -n1; }

# The two windows overlap; the one used comes to the front first.
press() {
    xdotool windowraise "$1"
    sleep 0.2
    click_control "$1" $2
}

set_title() {
    press "$1" "$TITLE"
    xdotool key ctrl+a BackSpace
    xdotool type --delay 50 "$2"
    sleep 0.3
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

no_error_box() {
    sleep 1
    [ -z "$(xdotool search --all --onlyvisible --pid "$1" --name '^videoteka$' 2>/dev/null)" ]
}

# Photographs the box of copy $1 into $2 and dismisses it.
take_box() {
    local box
    box=$(error_box "$1") || fail "no error box in copy $1"
    xdotool mousemove 1023 767
    sleep 0.5
    import -window "$box" "$2" || fail "no picture of the box"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    sleep 0.5
    [ -z "$(xdotool search --all --onlyvisible --pid "$1" --name '^videoteka$' 2>/dev/null)" ] \
        || fail "the box stayed"
}

same_picture() { compare -metric AE "$1" "$2" null: 2>/dev/null; }

start_x_server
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
xdotool windowmove "$b" 295 0
sleep 1

# The box that says "I/O error 32.", made by B alone: the note file it created is open for writing,
# so opening it as a record file is refused by B itself.
set_title "$b" "exemple.text"
press "$b" "$CREATE"
press "$b" "$OPEN"
take_box "$B_PID" "$WORKDIR/sharing.png"
press "$b" "$WRITE"     # B closes the note file again
no_error_box "$B_PID" || fail "B could not close its note file"

# Mixed file: A creates for its title, B creates for its own, A writes, B writes.
set_title "$a" "AAAAAAAAAA"
press "$a" "$CREATE"
[ "$(note)" = "" ] || fail "A's create left: $(note)"
set_title "$b" "BB"
press "$b" "$CREATE"
take_box "$B_PID" "$WORKDIR/mixed.png"
same_picture "$WORKDIR/sharing.png" "$WORKDIR/mixed.png" || fail "B's create did not say I/O error 32."
[ "$(note)" = "" ] || fail "B's refused create changed the file: $(note)"
press "$a" "$WRITE"
no_error_box "$A_PID" || fail "A could not write"
press "$b" "$WRITE"
take_box "$B_PID" "$WORKDIR/unopened.png"
same_picture "$WORKDIR/sharing.png" "$WORKDIR/unopened.png" && fail "B's write after the refusal did not fail otherwise"
[ "$(note)" = "AAAAAAAAAA" ] || fail "mixed file: $(note)"

# Lost text: A makes the file anew, B deletes, A writes.
press "$a" "$DELETE"
no_error_box "$A_PID" || fail "A could not delete"
[ ! -e "$WORKDIR/exemple.text" ] || fail "A's delete left the file"
press "$a" "$CREATE"
if [ "$B_USER" = nobody ]; then
    [ "$(stat -c %a "$WORKDIR/exemple.text")" = 600 ] || fail "A's file is not for A alone"
fi
press "$b" "$DELETE"
take_box "$B_PID" "$WORKDIR/delete.png"
same_picture "$WORKDIR/sharing.png" "$WORKDIR/delete.png" || fail "B's delete did not say I/O error 32."
[ -e "$WORKDIR/exemple.text" ] || fail "B deleted the file A has open"
press "$a" "$WRITE"
no_error_box "$A_PID" || fail "A could not write"
[ "$(note)" = "AAAAAAAAAA" ] || fail "lost text: $(note)"

# Lists and appends: three records of 72 bytes (title "A", the rest zero), one copy positions the
# file for appending, the other lists it; both succeed and the file stays as it was.
for _ in 1 2 3; do
    printf '\001A'
    head -c 70 /dev/zero
done >"$WORKDIR/films.dat"
[ "$(stat -c %s "$WORKDIR/films.dat")" = 216 ] || fail "sample record file"
chmod 0666 "$WORKDIR/films.dat"
before=$(md5sum <"$WORKDIR/films.dat")
set_title "$a" "films.dat"
set_title "$b" "films.dat"
press "$a" "$APPEND"
press "$b" "$OPEN"
press "$b" "$APPEND"
press "$a" "$OPEN"
no_error_box "$A_PID" || fail "A could not list or append"
no_error_box "$B_PID" || fail "B could not list or append"
[ "$(md5sum <"$WORKDIR/films.dat")" = "$before" ] || fail "the record file changed"

press "$b" "$CLOSE"
press "$a" "$CLOSE"
wait_exit || fail "A did not end"
[ "$EXIT_CODE" = 0 ] || fail "A's exit code $EXIT_CODE"
wait "$B_PID" || fail "B's exit code $?"
B_PID=""
echo "two_copies: passed"
