#!/usr/bin/env bash
# Under a window manager (openbox, as Debian ships it), the error box's title bar shows the whole
# application title: the title's text there is as wide as the title set in openbox's title font,
# not cut short with an ellipsis.
#   errorbox_caption.sh PROGRAM
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/x11session.sh"

WM_PID=""
trap '[ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true; cleanup' EXIT

TITLE=videoteka              # the executable's name
# openbox's stock settings: the Clearlooks theme, the title in sans bold 8 point, the window's icon
# on the left of the title and three buttons on its right.
RC=/etc/xdg/openbox/rc.xml
TITLE_FONT=$(fc-match -f '%{file}' 'sans:bold')

start_x_server
openbox --sm-disable --config-file "$RC" >"$WORKDIR/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    || fail "openbox did not start"

start_program
window=$(find_ready_window "Видеотека") || fail "no window captioned Видеотека"
click_control "$window" 117 456 95 25            # "Записать в файл" before "Создать файл"
box=$(find_ready_window "$TITLE") || fail "no error box captioned $TITLE"
photograph_box "$box" "$WORKDIR/box.png" || fail "the box was never drawn"
# openbox frames the box before it maps it.
for _ in $(seq 50); do
    xprop -id "$box" _NET_FRAME_EXTENTS | grep -q '= ' && break
    sleep 0.1
done

# The box's frame: its client area, and the borders and title bar openbox puts around it.
eval "$(xwininfo -id "$box" | awk -F: '/Absolute upper-left X/ { print "X=" $2 }
    /Absolute upper-left Y/ { print "Y=" $2 } /Width/ { print "WIDTH=" $2 }' | tr -d ' ')"
read -r LEFT RIGHT TOP _ <<<"$(xprop -id "$box" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
[ "${TOP:-0}" -gt 0 ] || fail "the box has no title bar"
BAR_WIDTH=$((LEFT + WIDTH + RIGHT))
# The title's part of the bar: past the icon, a bar's height wide, and short of the three
# buttons, two and a half bar heights wide. The text is white there.
LABEL_X=$TOP
LABEL_WIDTH=$((BAR_WIDTH - TOP - TOP * 5 / 2))
import -window root -crop "${LABEL_WIDTH}x${TOP}+$((X - LEFT + LABEL_X))+$((Y - TOP))" +repage \
    "$WORKDIR/title.png" || fail "no title bar to photograph"
shown=$(convert "$WORKDIR/title.png" -colorspace gray -threshold 85% -trim -format '%w' info:)
whole=$(convert -font "$TITLE_FONT" -pointsize 8 -density 96 "label:$TITLE" \
    -trim -format '%w' info:)
echo "box ${WIDTH} pixels wide; the title ${shown} pixels wide in its title bar, ${whole} whole"
[ "$shown" -ge "$whole" ] || fail "the title bar shows only part of the title"

answer_error_box "$box" || fail "the box did not close on Enter"  # OK
click_control "$window" 504 496 169 25           # "Закрыть"
wait_exit || fail "the program did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "errorbox_caption: passed"
