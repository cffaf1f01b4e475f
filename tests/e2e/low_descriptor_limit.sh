#!/usr/bin/env bash
# Started five times with a descriptor limit of 10, the program comes up each time, takes the
# click on "Закрыть" and ends with exit code 0.
PROGRAM=$(realpath "$1")
if [ "${2:-}" = sanitized ]; then
    echo "low_descriptor_limit: skipped, the sanitizers need descriptors of their own"
    exit 77
fi
source "$(dirname "$0")/x11session.sh"

LIMIT=10
CLOSE="504 496 169 25"  # "Закрыть"

# Starts the program with the limit and nothing open but the standard streams, which the limit
# counts on.
start_limited() {
    (
        cd "$WORKDIR"
        for fd in /proc/$BASHPID/fd/*; do
            fd=${fd##*/}
            [ "$fd" -gt 2 ] && eval "exec $fd>&-"
        done
        exec env LC_ALL=C.UTF-8 prlimit --nofile="$LIMIT:$LIMIT" -- "$PROGRAM" </dev/null \
            >"$WORKDIR/out.log" 2>&1
    ) &
    APP_PID=$!
}

start_x_server
for run in 1 2 3 4 5; do
    start_limited
    window=$(find_ready_window "Видеотека") || {
        wait_exit || true
        fail "run $run: no window (exit code ${EXIT_CODE:-none})"
    }
    click_control "$window" $CLOSE
    wait_exit || fail "run $run: the program did not end"
    [ "$EXIT_CODE" = 0 ] || fail "run $run: exit code $EXIT_CODE"
done
echo "low_descriptor_limit: passed"
