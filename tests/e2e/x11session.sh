# Shared set-up for the end-to-end scripts: a private X server, a fresh working folder, and helpers
# to find and click the program's windows. Source it; it expects $PROGRAM to be set.
set -euo pipefail

# Fails the test, with what the program printed.
fail() {
    echo "FAIL: $*" >&2
    [ -s "$WORKDIR/out.log" ] && sed 's/^/program: /' "$WORKDIR/out.log" >&2
    exit 1
}

WORKDIR=$(mktemp -d)
XVFB_PID=""
APP_PID=""

# The X server is waited for: one still closing down when the next test starts its own can take
# the new server's display from under it.
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    rm -rf "$WORKDIR"
}
trap cleanup EXIT

# The screen is 1024 × 768 unless $1 gives another width.
start_x_server() {
    local fd_file="$WORKDIR/display"
    # -noreset: the server would start over each time its last client leaves, and a program
    # connecting just then can fail ("could not connect to display").
    Xvfb -displayfd 3 -screen 0 "${1:-1024}x768x24" -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    [ -s "$fd_file" ] || fail "the X server did not start"
    export DISPLAY=":$(head -n1 "$fd_file")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# Starts the program in the working folder with the C locale (ANSI code page 1251).
start_program() {
    (cd "$WORKDIR" && exec env LC_ALL=C.UTF-8 "$PROGRAM" </dev/null >"$WORKDIR/out.log" 2>&1) &
    APP_PID=$!
}

# Prints the id of the first visible window whose name is exactly $1, waiting up to 20 s.
find_window() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits until the program behind window $1 has handled every event sent to it so far: it answers
# a ping from its event loop (wait_idle, whose path is in $WAIT_IDLE). A window that goes meanwhile
# has nothing left to handle.
settle() {
    [ -n "${WAIT_IDLE:-}" ] || fail "WAIT_IDLE does not name the wait_idle helper"
    local status=0
    "$WAIT_IDLE" "$1" || status=$?
    [ "$status" = 0 ] || [ "$status" = 3 ] || fail "window $1 did not answer within 20 s"
}

# Prints the id of the first visible window named exactly $1 once the program has drawn it and
# answers, waiting up to 20 s for each.
find_ready_window() {
    local id
    id=$(find_window "$1") || return 1
    settle "$id"
    echo "$id"
}

# Moves the pointer to the screen's bottom left corner unless it stands there. xdotool's --sync waits for
# the pointer to move, and waits out 15 s when it already stands where it is sent.
move_pointer_away() {
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell)"
    if [ "$X" != 0 ] || [ "$Y" != 767 ]; then
        xdotool mousemove --sync 0 767
    fi
}

# Moves the pointer to a point, given as for xdotool mousemove ("X Y" or "--window ID X Y"), and
# clicks there.
click_pointer_at() {
    move_pointer_away
    xdotool mousemove --sync "$@" click 1
}

# Clicks at a point of a window's client area, and waits until the program has handled the click.
click_at() {
    click_pointer_at --window "$1" "$2" "$3"
    settle "$1"
}

# Clicks the middle of a control given by its client rectangle: window left top width height.
click_control() {
    click_at "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2))
}

# Types a text one character at a time into the focused window: characters missing from the
# keymap are typed through a remapped key, which loses characters when the next comes before the
# program has handled the last.
type_text() {
    local text=$1 i focused
    focused=$(xdotool getwindowfocus 2>/dev/null || true)
    for ((i = 0; i < ${#text}; i++)); do
        xdotool type --delay 80 "${text:i:1}"
        settle "$focused"
    done
}

# Waits up to $1 seconds (20 unless given) for the program to end and sets EXIT_CODE to its exit
# code. Not to be run in a subshell: only this shell can collect the program's status.
wait_exit() {
    for _ in $(seq $((${1:-20} * 10))); do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            EXIT_CODE=0
            wait "$APP_PID" || EXIT_CODE=$?
            APP_PID=""
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Photographs error box $1 into file $2 once it is drawn, waiting up to 5 s: the darkest pixel of
# its upper half, right of its icon, where the text is, must be dark. A box mapped but not yet
# painted is all background.
photograph_box() {
    local darkness=1
    move_pointer_away
    for _ in $(seq 50); do
        if import -window "$1" "$2" 2>/dev/null; then
            darkness=$(convert "$2" -crop 65%x50%+50+0 +repage -colorspace Gray \
                -format '%[fx:minima]' info: 2>/dev/null || echo 1)
            awk -v d="$darkness" 'BEGIN { exit !(d < 0.5) }' && return 0
        fi
        sleep 0.1
    done
    echo "the box was never drawn (darkest text pixel $darkness)" >&2
    return 1
}

# Answers error box $1 with Enter and waits up to 5 s for it to go.
answer_error_box() {
    local shown
    xdotool windowfocus --sync "$1"
    xdotool key Return
    for _ in $(seq 50); do
        shown=$(xdotool search --onlyvisible --name '^videoteka$' 2>/dev/null || true)
        grep -qx "$1" <<<"$shown" || return 0
        sleep 0.1
    done
    return 1
}
