#!/usr/bin/env bash
# The error box on Wayland (weston, its output shown as a window of an X server): its title bar
# offers only what the fixed-size box can do, a close button at the right and no minimize or
# maximize button beside it; dragging the bar moves the box, the close button answers it, and the
# program goes on.
#   errorbox_wayland.sh PROGRAM [PHOTO]   (PHOTO: where to keep a photograph of the box)
PROGRAM=$(realpath "$1")
PHOTO=${2:-}
source "$(dirname "$0")/wayland_session.sh"

# Qt's own Wayland title bar: 18-pixel buttons 5 pixels apart, the close button's middle 17 pixels
# in from the right edge, maximize and minimize one and two buttons further left.
BUTTON_STEP=23

# The box's marks in photograph $1: what is dark there and was light in before.png, taken with
# the pointer where it stays; white on black into $2. Not all that changed: the main window behind
# the box turns grey as it loses the focus, and a pressed button changes shade under its caption.
box_marks() {
    convert "$1" -colorspace gray -threshold 25% -negate \
        \( "$WORKDIR/before.png" -colorspace gray -threshold 50% \) \
        -compose multiply -composite "$2"
}

# Bounds "X Y WIDTH HEIGHT" of the white in a part of marks $1 ("WxH+X+Y"); nothing if none.
marks_bounds() {
    local found bounds offset=${2#*+} w h x y
    read -r found bounds <<<"$(convert "$1" -crop "$2" +repage \
        -format '%[fx:maxima] %@' info: 2>/dev/null)"
    [ "$found" = 1 ] || return 0
    IFS='x+' read -r w h x y <<<"$bounds"
    echo "$((x + ${offset%%+*})) $((y + ${offset#*+})) $w $h"
}

# Waits for the box in a photograph that the next one agrees with, and finds its close cross: the
# marks at the right end of the band of its title bar, the topmost marks. Sets CROSS_X, CROSS_Y
# (its middle) and MARKS_X (the left end of the bar's marks); keeps the photograph in box.png.
find_box() {
    local last="" bounds band cross x y w h
    for _ in $(seq 50); do
        photograph_output "$WORKDIR/now.png"
        if [ -n "$last" ] && compare -metric AE "$WORKDIR/now.png" "$WORKDIR/box.png" null: \
            2>/dev/null; then
            box_marks "$WORKDIR/box.png" "$WORKDIR/marks.png"
            bounds=$(marks_bounds "$WORKDIR/marks.png" "${OUTPUT_WIDTH}x${OUTPUT_HEIGHT}+0+0")
            if [ -n "$bounds" ]; then
                read -r x y w h <<<"$bounds"
                band=$(marks_bounds "$WORKDIR/marks.png" "${OUTPUT_WIDTH}x24+0+$y")
                read -r MARKS_X y w h <<<"$band"
                cross=$(marks_bounds "$WORKDIR/marks.png" "16x24+$((MARKS_X + w - 16))+$y")
                read -r x y w h <<<"$cross"
                CROSS_X=$((x + w / 2))
                CROSS_Y=$((y + h / 2))
                [ "$w" -ge 6 ] && [ "$w" -le 14 ] && [ "$h" -ge 6 ] && [ "$h" -le 14 ] \
                    || fail "no close cross at the right of the box's title bar (marks $cross)"
                return 0
            fi
        fi
        mv "$WORKDIR/now.png" "$WORKDIR/box.png"
        last=1
        sleep 0.2
    done
    fail "no error box came up"
}

# A digest of the output around point $1 $2, where the pointer stands when it is there.
around_point() {
    import -window "$OUTPUT" -crop "40x40+$(($1 - 10))+$(($2 - 10))" +repage png:- 2>/dev/null \
        | identify -format '%#' - 2>/dev/null || true
}

# Waits up to 5 s for the output around point $1 $2 to differ from digest $3 and then hold still
# from one photograph to the next: what the pointer brought there (itself, its new shape, a
# button lit under it) drawn.
wait_drawn_anew() {
    local last="" now
    for _ in $(seq 50); do
        now=$(around_point "$1" "$2")
        [ "$now" != "$3" ] && [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.1
    done
    return 1
}

# Moves the pointer to point $1 $2 of the output and waits for weston to draw it there.
move_pointer_to() {
    local before
    before=$(around_point "$1" "$2")
    xdotool mousemove --sync --window "$OUTPUT" "$1" "$2"
    wait_drawn_anew "$1" "$2" "$before" || fail "the pointer was not drawn at $1,$2"
}

# The pointer over "Открыть файл", where it stands for every photograph: the photographs show it.
park_pointer() {
    move_pointer_to $((CLIENT_X + 8 + 44)) $((CLIENT_Y + 416 + 12))
}

start_x_server
start_weston 800 620
start_program
find_main_window
# The main window's close button, 17 pixels in from its frame's right edge: dark while the window
# is the active one.
MAIN_CLOSE_X=$((FRAME_X + FRAME_WIDTH - 17))
MAIN_CLOSE_Y=$(((FRAME_Y + CLIENT_Y) / 2))

click_output $((CLIENT_X + 197 + 60)) $((CLIENT_Y + 200 + 10))   # the title field
type_text "missing.dat"
park_pointer
photograph_output "$WORKDIR/before.png"
xdotool click 1                                                  # "Открыть файл"
find_box
[ -z "$PHOTO" ] || cp "$WORKDIR/box.png" "$PHOTO"
echo "close cross at $CROSS_X,$CROSS_Y; the bar's marks from $MARKS_X"

maximize=$(darkest_around $((CROSS_X - BUTTON_STEP)) $CROSS_Y "$WORKDIR/box.png")
minimize=$(darkest_around $((CROSS_X - 2 * BUTTON_STEP)) $CROSS_Y "$WORKDIR/box.png")
echo "darkest grey where maximize would be: $maximize; where minimize would be: $minimize"
[ $((CROSS_X - 2 * BUTTON_STEP - 6)) -gt "$MARKS_X" ] || fail "the box is too narrow to tell"
[ "$maximize" -ge 128 ] || fail "the box's title bar has a maximize button"
[ "$minimize" -ge 128 ] || fail "the box's title bar has a minimize button"

# Dragging the bar, left of where any of Qt's buttons would be, moves the box toward the output's
# middle.
dx=$((CROSS_X < OUTPUT_WIDTH / 2 ? 40 : -40))
dy=$((CROSS_Y < OUTPUT_HEIGHT / 2 ? 30 : -30))
grab_x=$((CROSS_X - 3 * BUTTON_STEP))
move_pointer_to $grab_x $CROSS_Y
# The press has the program ask weston to move the box; weston's move takes the pointer, which
# turns into its grabbing hand. The moves after it reach weston in order.
grabbed=$(around_point $grab_x $CROSS_Y)
xdotool mousedown 1
wait_drawn_anew $grab_x $CROSS_Y "$grabbed" || fail "pressing the title bar did not start a move"
xdotool mousemove --sync --window "$OUTPUT" $((grab_x + dx / 2)) $((CROSS_Y + dy / 2))
xdotool mousemove --sync --window "$OUTPUT" $((grab_x + dx)) $((CROSS_Y + dy))
xdotool mouseup 1
park_pointer
old_x=$CROSS_X
old_y=$CROSS_Y
find_box
[ $((CROSS_X - old_x)) = $dx ] && [ $((CROSS_Y - old_y)) = $dy ] \
    || fail "dragging the title bar by $dx,$dy moved the close cross" \
        "from $old_x,$old_y to $CROSS_X,$CROSS_Y"

click_output $CROSS_X $CROSS_Y
for _ in $(seq 50); do
    [ "$(darkest_around $MAIN_CLOSE_X $MAIN_CLOSE_Y)" -lt 64 ] && break
    sleep 0.2
done
[ "$(darkest_around $MAIN_CLOSE_X $MAIN_CLOSE_Y)" -lt 64 ] \
    || fail "the main window did not get the focus back after the close button"
park_pointer
photograph_output "$WORKDIR/after.png"
box_marks "$WORKDIR/after.png" "$WORKDIR/marks.png"
[ -z "$(marks_bounds "$WORKDIR/marks.png" "40x40+$((CROSS_X - 20))+$((CROSS_Y - 20))")" ] \
    || fail "the box is still there after its close button"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended with the box"

click_output $((CLIENT_X + 504 + 84)) $((CLIENT_Y + 496 + 12))  # "Закрыть"
wait_exit 30 || fail "still running 30 s after Закрыть"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "errorbox_wayland: passed"
