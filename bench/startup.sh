#!/bin/bash
# The editor's start, from exec to the first record shown and back out on Enter, over a crew
# of 1,000,000 records on an Xvfb of its own, against bare_window (one empty Qt window of the
# same size that ends on Enter), the two taking turns:
#   - as the player sees it, the median ratios over ZYL_BENCH_STARTUP_RUNS turns (61), the
#     trace off: exec to the first frame painted, and to the window gone on Enter; the
#     process's end apart;
#   - where the time goes: each phase of base/StartupTrace.h, the median time from exec to it
#     over 21 turns with the trace on, beside the bare window's own phases;
#   - the libraries loaded before main, and what immediate binding (LD_BIND_NOW) adds to
#     exec-to-main;
#   - a start with a screen reader about (a session bus whose accessibility bus is on),
#     against the same start without a session bus, for both programs.
#   bench/startup.sh [BUILD [DEB]]  BUILD: a bench preset's folder with bare_window, proctime
#                                  and make_crew_db built (and its data, made if missing);
#                                  without it, the bench preset is built here. DEB: a package
#                                  of the editor, measured instead of BUILD's.
# Prints one line per figure, as scripts/bench does; what it measured goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
if [ $# -ge 1 ]; then
    BUILD=$(realpath "$1")
else
    BUILD=$(zyl_build_dir bench)
    zyl_build bench zylcrew bare_window proctime make_crew_db
fi
RUNS=${ZYL_BENCH_STARTUP_RUNS:-61}
PHASE_RUNS=21
BENCH=$BUILD/bench
DATA=$BUILD/bench-data/crew-1000000

WORK=$(mktemp -d)
BUS_PID=""
cleanup() {
    zyl_stop_xvfb
    [ -z "$BUS_PID" ] || kill "$BUS_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

PROGRAM=$BUILD/zylcrew
KIND="release build"
if [ $# -ge 2 ]; then
    dpkg-deb -x "$2" "$WORK/package"
    PROGRAM=$WORK/package/usr/bin/zylcrew
    KIND="package $(basename "$2")"
fi
if [ ! -f "$DATA/stshv11.avm" ]; then
    echo "making the crew of 1,000,000 records" >&2
    mkdir -p "$DATA"
    "$BUILD/tools/make_crew_db/make_crew_db" "$DATA/stshv11.avm" 1000000 --photos=small-ico --seed=7
fi

zyl_start_xvfb 1280x1024x24
# No sound server and no session bus, as on the machines the suite runs on: the first cue
# finds no server, and the accessibility bridge no bus.
proctime() {
    zyl_without_sound_server "$WORK/no-server" env -u DBUS_SESSION_BUS_ADDRESS -u QT_LOGGING_RULES \
        DISPLAY="$ZYL_XVFB_DISPLAY" "$BENCH/proctime" --enter --cwd "$DATA" "$@" 2>/dev/null
}

echo "timing the start of the $KIND, $RUNS turns" >&2
timings=$(proctime --runs "$RUNS" -- "$BENCH/bare_window" -- "$PROGRAM")
read -r bare_ms bare_least _ bare_frame bare_gone <<<"$(sed -n 1p <<<"$timings")"
read -r start_ms start_least start_mapped start_frame start_gone <<<"$(sed -n 2p <<<"$timings")"
# What the player sees first: the first frame, and the window gone on Enter; the process's end
# comes apart, since what the kernel releases after the window has gone is no player's wait.
awk -v k="$KIND" -v f="$start_frame" -v bf="$bare_frame" -v g="$start_gone" -v bg="$bare_gone" -v m="$start_mapped" \
    -v s="$start_ms" -v b="$bare_ms" -v sl="$start_least" -v bl="$bare_least" -v n="$RUNS" 'BEGIN {
    printf "start-up to the first frame painted (1,000,000 records, %s): %.4g ms, ratio %.2f against a bare Qt window of the same size (%.4g ms); window mapped after %.4g ms; goal at most 1.5\n",
        k, f, f / bf, bf, m
    printf "start-up to the window gone on Enter (1,000,000 records, %s): %.4g ms, ratio %.2f against the bare window (%.4g ms)\n",
        k, g, g / bg, bg
    printf "start-up to the process ended (1,000,000 records, %s): %.4g ms, ratio %.2f against the bare window (%.4g ms); least of %d: %.4g ms against %.4g ms\n",
        k, s, s / b, b, n, sl, bl }'

echo "timing each phase, $PHASE_RUNS turns with the trace on" >&2
phases=$(proctime --runs "$PHASE_RUNS" --phases -- "$PROGRAM" -- "$BENCH/bare_window" | grep '^phase')
awk -F '\t' -v k="$KIND" '{
    printf "start-up phase (%s), %s: %s ms from exec", k, $2, $3
    if ($4 != "-") printf ", bare window %s ms", $4
    printf "\n" }' <<<"$phases"

libraries() { ldd "$1" | grep -c '=> /'; }
echo "timing exec to main with immediate binding" >&2
binding=$(proctime --runs "$PHASE_RUNS" --phases -- env "$PROGRAM" -- env LD_BIND_NOW=1 "$PROGRAM" |
    awk -F '\t' '$2 == "main" { print $3, $4 }')
read -r lazy_main now_main <<<"$binding"
printf 'libraries loaded before main (%s): %d, the bare window %d; exec to main %s ms, with LD_BIND_NOW %s ms (both through env)\n' \
    "$KIND" "$(libraries "$PROGRAM")" "$(libraries "$BENCH/bare_window")" "$lazy_main" "$now_main"

if command -v dbus-daemon >/dev/null && [ -x /usr/libexec/at-spi-bus-launcher ]; then
    echo "timing a start with the accessibility bus on" >&2
    dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$WORK/bus.address" \
        4>"$WORK/bus.pid" </dev/null
    BUS_PID=$(cat "$WORK/bus.pid")
    bus=$(head -n 1 "$WORK/bus.address")
    DBUS_SESSION_BUS_ADDRESS=$bus dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
    timings=$(proctime --runs "$PHASE_RUNS" -- env "$BENCH/bare_window" -- env "$PROGRAM" \
        -- env DBUS_SESSION_BUS_ADDRESS="$bus" "$BENCH/bare_window" -- env DBUS_SESSION_BUS_ADDRESS="$bus" "$PROGRAM" |
        awk '{ print $1 }' | tr '\n' ' ')
    awk -v k="$KIND" -v t="$timings" 'BEGIN {
        split(t, m, " ")
        printf "start-up with the accessibility bus on (%s): %.4g ms, ratio %.2f against the same start with no session bus (%.4g ms); the bare window %.4g ms against %.4g ms, ratio %.2f; the editor against the bare window, both with the bus: ratio %.2f\n",
            k, m[4], m[4] / m[2], m[2], m[3], m[1], m[3] / m[1], m[4] / m[3] }'
else
    echo "dbus-daemon or at-spi2-core is not installed: the start with the accessibility bus is left out" >&2
fi
