#!/usr/bin/env bash
# A listing whose record file and folder take the last descriptors, with none, one or two to spare
# after them: the rows bring the table's scroll bar and the window is painted with it. Then, at
# the same limits, a listing long enough for its progress window, cancelled with Esc, and a command
# that fails for want of a descriptor, whose box is answered. The program answers throughout and
# "Закрыть" ends it with exit code 0.
PROGRAM=$(realpath "$1")
if [ "${2:-}" = sanitized ]; then
    echo "full_descriptor_table_listing: skipped, the sanitizers need descriptors of their own"
    exit 77
fi
source "$(dirname "$0")/x11session.sh"

TITLE="197 200 121 21"  # "Название фильма"
OPEN="8 416 89 25"      # "Открыть файл"
CREATE="8 456 84 25"    # "Создать файл"
CLOSE="504 496 169 25"  # "Закрыть"
CELL="58 84 20 10"      # a cell of the table, whose click resets it to two rows

press() { click_control "$window" $1; }

alive() { kill -0 "$APP_PID" 2>/dev/null || fail "the program ended ($1)"; }

# Lowers the soft limit so that exactly $1 descriptors are free below it.
leave_free() {
    local fd=0 free=0
    while :; do
        if [ ! -e "/proc/$APP_PID/fd/$fd" ]; then
            [ "$free" -eq "$1" ] && break
            free=$((free + 1))
        fi
        fd=$((fd + 1))
    done
    prlimit --pid "$APP_PID" --nofile="$fd:$hard" || fail "cannot lower the descriptor limit"
}

raise_limit() { prlimit --pid "$APP_PID" --nofile="$soft:$hard"; }

# Replaces the title field's text.
set_title() {
    press "$TITLE"
    xdotool key ctrl+a BackSpace
    type_text "$1"
}

# A digest of the table's right edge, where its vertical scroll bar shows once rows are listed.
scroll_bar_digest() {
    import -window "$window" -crop 20x145+701+24 +repage "$WORKDIR/edge.png" 2>/dev/null \
        && identify -format '%#' "$WORKDIR/edge.png" 2>/dev/null
}

# Waits until the table's right edge is painted anew after the digest $1.
wait_for_paint() {
    for _ in $(seq 100); do
        alive "$2"
        [ "$(scroll_bar_digest || true)" != "$1" ] && return 0
        sleep 0.1
    done
    fail "$2: the table was not painted anew"
}

no_box() {
    [ -z "$(xdotool search --onlyvisible --name '^videoteka$' 2>/dev/null)" ] || fail "$1: an error box"
}

start_x_server
head -c $((20 * 72)) /dev/zero >"$WORKDIR/films.dat"
truncate -s $((1000000000 * 72)) "$WORKDIR/huge.dat"
start_program
window=$(find_window "Видеотека") || fail "no window captioned Видеотека"
read -r soft hard < <(prlimit --pid "$APP_PID" --nofile --noheadings --output SOFT,HARD)

set_title "films.dat"
for spare in 0 1 2; do
    # The record file and its folder's descriptor for the sharing locks, then the spare ones.
    before=$(scroll_bar_digest) || fail "cannot take the window's picture"
    if [ "$spare" -gt 0 ]; then
        press "$CELL"
        wait_for_paint "$before" "reset of the table"
        before=$(scroll_bar_digest)
    fi
    leave_free $((2 + spare))
    press "$OPEN"
    wait_for_paint "$before" "listing with $spare spare"
    alive "listing with $spare spare"
    no_box "listing with $spare spare"
    raise_limit
done

# A listing long enough for its progress window, at the tightest limit of the three.
set_title "huge.dat"
leave_free 2
press "$OPEN"
progress=$(find_window "Открытие файла") || fail "no progress window"
xdotool windowfocus --sync "$progress"
xdotool key Escape
for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name '^Открытие файла$' 2>/dev/null)" ] && break
    sleep 0.1
done
alive "progress window"
raise_limit

# A command with no descriptor left: its box shows and is answered.
leave_free 0
press "$CREATE"
box=$(find_window "videoteka") || fail "no error box"
photograph_box "$box" "$WORKDIR/box.png" || fail "the box was never drawn"
answer_error_box "$box" || fail "the box did not close on Enter"
no_box "after Enter"
alive "error box"
raise_limit

press "$CLOSE"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "full_descriptor_table_listing: passed"
