#!/usr/bin/env bash
# What a screen reader costs a listing. In a private X server and session bus with the
# accessibility bus running, the window lists SMALL records, then LARGE records after them; the
# second listing is timed three ways:
#   off      Qt's accessibility off: no screen reader anywhere
#   bus      Qt's accessibility on and connected to the accessibility bus, no screen reader there
#   reader   as bus, with a screen reader (atspi_reader.py) that listens to the events Orca
#            listens to and has read the first row of the table before the second listing; after
#            it, the reader must find every row and the last one's texts
# Each runs ROUNDS times and counts by its fastest run. Prints the times and the ratios, and fails
# when the reader's listing takes more than 1.5 times the listing without accessibility, unless
# ATSPI_LISTING_FIGURES_ONLY=1 (the test suite's run, which holds only the reader's findings to
# account).
#   atspi_listing.sh DRIVER [LARGE [SMALL [ROUNDS]]]
# DRIVER is the built bench/atspi_listing. ATSPI_READER_ROWS=n has the reader read n rows first;
# ATSPI_LISTING_WRAP="perf record -g -o FILE" runs the window under a profiler. Needs xvfb, dbus,
# at-spi2-core and python3-pyatspi (tools/install-deps.sh test).
set -euo pipefail

DRIVER=$(realpath "$1")
LARGE=${2:-1000000}
SMALL=${3:-10000}
ROUNDS=${4:-5}
READER="$(cd "$(dirname "$0")" && pwd)/atspi_reader.py"
READ_ROWS=${ATSPI_READER_ROWS:-1}
WRAP=${ATSPI_LISTING_WRAP:-}
LIMIT=600  # seconds a listing may take before it counts as stuck

source "$(dirname "$0")/../tests/support/accessibilitybus.sh"
in_own_session_bus "$0" "$@"

WORKDIR=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORKDIR"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$WORKDIR"/*.log; do
        [ -s "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2
    done
    exit 1
}

# Waits up to $2 tenths of a second for file $1 to hold a line matching $3.
wait_for() {
    for _ in $(seq "$2"); do
        grep -q "$3" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORKDIR/display" 2>/dev/null &
PIDS+=($!)
wait_for "$WORKDIR/display" 100 . || fail "the X server did not start"
export DISPLAY=":$(head -n1 "$WORKDIR/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY

start_accessibility_bus "$WORKDIR/launcher.log" || fail "the accessibility bus did not start"
PIDS+=("$ACCESSIBILITY_BUS_PID")

# One timed listing; sets MS to its milliseconds. Run in this shell, so that the cleanup knows
# what it started.
listing_ms() {
    local how=$1 round=$2 log="$WORKDIR/window-$1-$2.log" switch=() driver reader=""
    rm -f "$WORKDIR/go" "$WORKDIR/quit" "$WORKDIR/read" "$WORKDIR/read.after"
    # Qt turns to the accessibility bus at start-up when a screen reader is said to be there.
    [ "$how" = off ] || switch=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1)
    (cd "$WORKDIR" && exec env LC_ALL=C.UTF-8 "${switch[@]}" $WRAP "$DRIVER" "$SMALL" "$LARGE" \
        "$WORKDIR") >"$log" 2>&1 &
    driver=$!
    PIDS+=("$driver")
    wait_for "$log" 1200 '^ready' || fail "$how: the window did not list $SMALL records"
    grep -q "screen reader support $([ "$how" = off ] && echo off || echo on)" "$log" \
        || fail "$how: $(grep '^ready' "$log")"
    if [ "$how" = reader ]; then
        /usr/bin/python3 "$READER" "$(basename "$DRIVER")" "$WORKDIR/read" "$READ_ROWS" \
            >"$WORKDIR/reader-$round.log" 2>&1 &
        reader=$!
        PIDS+=("$reader")
        wait_for "$WORKDIR/read" 600 rows || fail "the screen reader read no row"
        echo "  the screen reader read $(cat "$WORKDIR/read")"
        sleep 1  # as a person would pause before the next command
    fi
    touch "$WORKDIR/go"
    wait_for "$log" $((LIMIT * 10)) '^listed' || fail "$how: the listing took over $LIMIT s"
    if [ -n "$reader" ]; then
        kill -USR1 "$reader"
        wait_for "$WORKDIR/read.after" 600 rows || fail "the screen reader could not read again"
        echo "  then it read $(cat "$WORKDIR/read.after")"
        grep -q "^$((SMALL + LARGE)) rows, row $((SMALL + LARGE)): " "$WORKDIR/read.after" \
            || fail "the screen reader found the table wrong after the listing"
        kill -TERM "$reader"
        wait "$reader" || true
        sed 's/^/  /' "$WORKDIR/reader-$round.log"
    fi
    touch "$WORKDIR/quit"
    wait "$driver" || fail "$how: the listing stopped early"
    MS=$(sed -n 's/^listed: .* in \([0-9.]*\) ms$/\1/p' "$log")
    echo "  $how, round $round: $MS ms"
}

declare -A best
for round in $(seq "$ROUNDS"); do
    for how in off bus reader; do
        listing_ms "$how" "$round"
        if [ -z "${best[$how]:-}" ] || awk -v a="$MS" -v b="${best[$how]}" 'BEGIN { exit !(a < b) }'
        then
            best[$how]=$MS
        fi
    done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
reader_off=$(ratio "${best[reader]}" "${best[off]}")
echo "Listing $LARGE records after $SMALL, fastest of $ROUNDS:"
printf '  %-44s %10.1f ms\n' "no screen reader, accessibility off" "${best[off]}" \
    "no screen reader, accessibility bus" "${best[bus]}" \
    "a screen reader that has read $READ_ROWS row(s)" "${best[reader]}"
echo "  reader / off: $reader_off (target at most 1.5)"
echo "  reader / bus: $(ratio "${best[reader]}" "${best[bus]}")"
echo "  bus / off:    $(ratio "${best[bus]}" "${best[off]}")"
awk -v r="$reader_off" 'BEGIN { exit !(r <= 1.5) }' && exit 0
echo "  MISSED"
[ "${ATSPI_LISTING_FIGURES_ONLY:-0}" = 1 ] || exit 1
