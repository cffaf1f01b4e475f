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

start_x_server() {
    local fd_file="$WORKDIR/display"
    # -noreset: the server would start over each time its last client leaves, and a program
    # connecting just then can fail ("could not connect to display").
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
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

# Clicks at a point of a window's client area.
click_at() {
    xdotool mousemove --sync --window "$1" "$2" "$3" click 1
    sleep 0.3
}

# Clicks the middle of a control given by its client rectangle: window left top width height.
click_control() {
    click_at "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2))
}

# Types a text one character at a time: characters missing from the keymap are typed through a
# remapped key, which loses characters when they come quickly.
type_text() {
    local text=$1 i
    for ((i = 0; i < ${#text}; i++)); do
        xdotool type --delay 80 "${text:i:1}"
        sleep 0.08
    done
    sleep 0.3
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
