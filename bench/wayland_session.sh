#!/bin/bash
# The editor on a Wayland session, as a native Wayland client beside the same program through
# XWayland, under a weston of the script's own (headless, CPU-drawn, Xwayland started on the
# first X client): the time from the start to the first screenshot that shows the window's
# design, the resident memory then (the program's, and Xwayland's), the client area's size
# and the design's foot kept, and at a scale of 2 how sharp the screen is.
#
# bench/wayland_session.sh BUILD_DIR [RUNS]; prints one line per figure.
set -u
build=$(cd "$1" && pwd)
runs=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
find_design="$here/../tests/e2e/find_design.py"
work=$(mktemp -d)
weston_running=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    "$here/../tests/support/weston-server" stop "$work/weston"
    [ -d "$work/x" ] && "$here/../tests/support/display-server" stop "$work/x"
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime" "$work/shots"
export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-zylcrew-bench
"$build/tools/make_crew_db/make_crew_db" "$work/stshv11.avm" 3 --seed=7 >/dev/null || exit 1

# The design on a bare X display, for find_design.py.
design_display=$("$here/../tests/support/display-server" start "$work/x" 1024x768x24) || exit 1
(cd "$work" && DISPLAY=$design_display exec "$build/zylcrew") >/dev/null 2>&1 &
app_pid=$!
sleep 3
wid=$(DISPLAY=$design_display xdotool search --onlyvisible --name 'Jogo ZYL ver' | head -n 1)
DISPLAY=$design_display import -silent -window "$wid" "$work/design.png"
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""
"$here/../tests/support/display-server" stop "$work/x"

start_weston() { # SCALE
    X_DISPLAY=$("$here/../tests/support/weston-server" start "$work/weston" headless 1000x740 "$1" xwayland) || exit 1
    weston_running=yes
    sleep 0.5
}
stop_weston() {
    "$here/../tests/support/weston-server" stop "$work/weston"; weston_running=""
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

# one_start native|xwayland: milliseconds from the start to the first screenshot showing the
# design's top left corner; SHOT is that screenshot, PLACE what find_design.py says of it.
one_start() {
    local start now shot n=0
    # Until the last turn's window has gone from the screen.
    rm -f "$work/shots"/*
    until (cd "$work/shots" && weston-screenshooter >/dev/null 2>&1) &&
        [ "$(convert "$work"/shots/*.png -format '%[fx:maxima.r==minima.r && maxima.b==minima.b ? 1 : 0]' info:)" = 1 ]; do
        rm -f "$work/shots"/*
        sleep 0.1
    done
    rm -f "$work/shots"/*
    start=$(date +%s%N)
    if [ "$1" = native ]; then
        (cd "$work" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland "$build/zylcrew") >/dev/null 2>&1 &
    else
        (cd "$work" && exec env -u WAYLAND_DISPLAY DISPLAY="$X_DISPLAY" QT_QPA_PLATFORM=xcb "$build/zylcrew") >/dev/null 2>&1 &
    fi
    app_pid=$!
    while [ $n -lt 200 ]; do
        n=$((n + 1))
        now=$(date +%s%N)
        (cd "$work/shots" && weston-screenshooter >/dev/null 2>&1)
        mv "$work/shots"/wayland-screenshot-*.png "$work/shots/$(( (now - start) / 1000000 )).png" 2>/dev/null
        [ $(( (now - start) / 1000000 )) -gt 4000 ] && break
    done
    SHOT=$work/shots/$(ls "$work/shots" | sort -n | tail -n 1)
    for shot in $(ls "$work/shots" | sort -n); do
        if PLACE=$("$find_design" "$work/shots/$shot" "$work/design.png" 3050A0 2>/dev/null) || [ -n "$PLACE" ]; then
            SHOT=$work/shots/$shot
            MS=${shot%.png}
            break
        fi
    done
    [ -n "${ZYL_BENCH_KEEP:-}" ] && cp "$SHOT" "$ZYL_BENCH_KEEP/$1-$(basename "$SHOT")"
    sleep 1
    APP_RSS=$(rss_kb "$app_pid")
    XWAYLAND_RSS=$(rss_kb "$(pgrep -n -x Xwayland)")
    kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for mode in native xwayland-cold xwayland-warm; do
    : >"$work/times"
    missed=0
    for ((i = 0; i <= runs; i++)); do
        if [ "$mode" != xwayland-warm ] || [ -z "$weston_running" ]; then
            [ -n "$weston_running" ] && stop_weston
            start_weston 1
        fi
        # xwayland-warm: Xwayland runs already, from a first X client.
        if [ "$mode" = xwayland-warm ] && [ "$i" = 0 ]; then
            one_start xwayland
            continue
        fi
        MS=""; PLACE=""
        one_start "${mode%%-*}"
        # The first turn warms the caches.
        if [ "$i" -gt 0 ]; then
            if [ -n "$MS" ]; then
                echo "$MS" >>"$work/times"
            else
                missed=$((missed + 1))
            fi
        fi
    done
    stop_weston
    ms=$(median <"$work/times")
    [ "$mode" = native ] && native_ms=$ms native_rss=$APP_RSS
    echo "$mode: start to window shown: $ms ms (median of $runs: $(tr '\n' ' ' <"$work/times")), ratio $(awk -v a="$ms" -v b="$native_ms" 'BEGIN { printf "%.2f", a / b }') against native ($native_ms ms); $missed turns showed no window within 4 s"
    echo "$mode: resident memory once shown: zylcrew $((APP_RSS / 1024)) MB, ratio $(awk -v a="$APP_RSS" -v b="$native_rss" 'BEGIN { printf "%.2f", a / b }') against native ($((native_rss / 1024)) MB); Xwayland ${XWAYLAND_RSS:+$((XWAYLAND_RSS / 1024)) MB}"
    read -r x y left top right bottom <<<"$PLACE"
    "$find_design" "$SHOT" "$work/design.png" 3050A0 "Label21=8,528,777,16" "Label1=8,544,777,17" >/dev/null 2>"$work/diff"
    echo "$mode: window beyond the client area: left $left, top $top, right $right, bottom $bottom px; the design's foot: $( [ -s "$work/diff" ] && tr '\n' ';' <"$work/diff" || echo whole)"
done

# Scale 2: how sharp the screen is, as the mean step in brightness between horizontally
# neighbouring device pixels (0 to 255); a picture drawn at scale 1 and enlarged by the
# compositor spreads each edge over two device pixels.
for mode in native xwayland; do
    start_weston 2
    one_start "$mode"
    stop_weston
    sharpness=$(convert "$SHOT" -colorspace Gray -depth 8 gray:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
print(f"{sum(abs(data[i + 1] - data[i]) for i in range(len(data) - 1)) / (len(data) - 1):.3f}")')
    [ "$mode" = native ] && native_sharpness=$sharpness
    echo "$mode at scale 2: mean step between neighbouring device pixels $sharpness, ratio $(awk -v a="$sharpness" -v b="$native_sharpness" 'BEGIN { printf "%.2f", a / b }') against native ($native_sharpness)"
done
