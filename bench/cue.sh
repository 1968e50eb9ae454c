#!/bin/bash
# The click cue on each sound server players run, PulseAudio and PipeWire's PulseAudio
# service (tests/support/sound-server; a server that is not installed is left out):
#   - the process's first cue and the later ones, as the window's thread pays for them,
#     and how many libraries the first cue has the audio thread load (zylbench cue/*);
#   - each of a run of cues 700 ms apart (the stream idle between them), recorded at the
#     null sink's monitor beside paplay of the same wave before and after the run in the
#     same recording and measured by cue_onsets: where each began and ended against the
#     click's own attack and end, as paplay's did;
#   - the processor time of the server and the player over the 8 s after a cue (the stream
#     runs dry, then is corked), against a stream kept fed with silence (pacat at the
#     player's 40 ms), the other way to keep a stream from running dry.
#   bench/cue.sh [BUILD]    BUILD: a bench preset's folder with zylbench, play_cue and
#                           cue_onsets built; without it, the bench preset is built here.
# Prints one line per figure, as scripts/bench does; what it measured goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
if [ $# -ge 1 ]; then
    BUILD=$1
else
    BUILD=$(zyl_build_dir bench)
    zyl_build bench zylbench play_cue cue_onsets
fi
SOUND_SERVER=$PWD/tests/support/sound-server
CUES=${ZYL_BENCH_CUES:-6}
GAP_MS=700

WORK=$(mktemp -d)
STARTED=()
cleanup() {
    for dir in "${STARTED[@]}"; do
        "$SOUND_SERVER" stop "$dir" || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/data"
"$BUILD/tools/cue_onsets/cue_onsets" click "$WORK/click.wav"

# cpu_us PID...: processor time used so far by every thread of the processes, in microseconds
# (the scheduler's count, finer than the clock ticks of /proc/PID/stat).
cpu_us() {
    local pid
    for pid in "$@"; do
        cat "/proc/$pid/task/"*/schedstat
    done | awk '{ total += $1 } END { printf "%d", total / 1000 }'
}
# How long each of the two states is measured.
CPU_SECONDS=8

for server in pulseaudio pipewire; do
    if [ "$(ZYL_SOUND_SERVER=$server "$SOUND_SERVER" kind)" != "$server" ]; then
        echo "$server is not installed: left out" >&2
        continue
    fi
    dir=$WORK/$server
    ZYL_SOUND_SERVER=$server "$SOUND_SERVER" start "$dir" >/dev/null
    STARTED+=("$dir")
    client=(env -u PULSE_SERVER -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$dir" HOME="$dir")
    if [ "$server" = pulseaudio ]; then
        name="PulseAudio"
        pids=$(cat "$dir/pulse/pid")
    else
        name="PipeWire's PulseAudio service"
        pids=$(grep -v -x -f <(pgrep -x dbus-daemon || true) "$dir/pids" | tr '\n' ' ')
    fi

    echo "$name: the first cue and the later ones" >&2
    "${client[@]}" "$BUILD/bench/zylbench" "$WORK/data" --benchmark_filter='^cue' \
        --benchmark_out="$WORK/$server.json" --benchmark_out_format=json >/dev/null 2>"$WORK/$server.log"
    read -r first next loaded <<<"$(python3 - "$WORK/$server.json" <<'PY'
import json, sys
b = {x['name']: x for x in json.load(open(sys.argv[1]))['benchmarks']}
f = b['cue/first/iterations:1/real_time']
n = b['cue/next/real_time']
print('%.1f %.2f %d' % (f['real_time'], n['real_time'], f['libraries_loaded']))
PY
)"
    libraries=$(sed -n 's|^first cue loaded .*/||p' "$WORK/$server.log" | sort | tr '\n' ' ')
    echo "audio cue, the process's first ($name): $first us, ratio - against none; goal under 2000 us; the audio thread then loaded $loaded libraries: $libraries"
    echo "audio cue, later ones ($name): $next us, ratio - against none; goal under 2000 us"

    echo "$name: the server's processor time, the player's stream idle and a stream fed silence" >&2
    "${client[@]}" "$BUILD/tools/play_cue/play_cue" 1 0 200
    "${client[@]}" "$BUILD/tools/play_cue/play_cue" 1 0 $((CPU_SECONDS * 1000 + 5000)) &
    player=$!
    sleep 0.5
    before=$(cpu_us $pids)
    player_before=$(cpu_us $player)
    sleep "$CPU_SECONDS"
    idle=$(( $(cpu_us $pids) - before ))
    player_us=$(( $(cpu_us $player) - player_before ))
    kill "$player"
    wait "$player" 2>/dev/null || true
    "${client[@]}" pacat --playback --latency-msec=40 -d cap /dev/zero &
    feeder=$!
    sleep 0.5
    before=$(cpu_us $pids)
    feeder_before=$(cpu_us $feeder)
    sleep "$CPU_SECONDS"
    fed=$(( $(cpu_us $pids) - before ))
    feeder_us=$(( $(cpu_us $feeder) - feeder_before ))
    kill "$feeder"
    wait "$feeder" 2>/dev/null || true
    awk -v i="$idle" -v p="$player_us" -v f="$fed" -v c="$feeder_us" -v s="$CPU_SECONDS" -v n="$name" 'BEGIN {
        printf "processor time over the %d s after a cue (%s): server %.2f ms/s and player %.2f ms/s, ratio %.2f against a stream kept fed with silence (server %.2f ms/s and client %.2f ms/s)\n",
            s, n, i / s / 1000, p / s / 1000, (i + p) / (f + c), f / s / 1000, c / s / 1000 }'

    echo "$name: $CUES cues $GAP_MS ms apart between two paplay" >&2
    # A null sink renders ahead while idle; a low-latency stream of silence keeps it in real
    # time, like a sound card, once what it rendered ahead has run out.
    "${client[@]}" pacat --playback --latency-msec=20 -d cap /dev/zero &
    silence=$!
    for _ in $(seq 100); do
        latency=$("${client[@]}" pactl list sinks | sed -n 's/.*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1)
        [ -n "$latency" ] && [ "$latency" -lt 50000 ] && break
        sleep 0.1
    done
    "${client[@]}" parecord --latency-msec=20 -d cap.monitor --format=s16le --rate=44100 --channels=1 \
        --file-format=wav "$WORK/$server.wav" &
    recorder=$!
    sleep 0.5
    "${client[@]}" paplay "$WORK/click.wav"
    sleep 0.3
    "${client[@]}" "$BUILD/tools/play_cue/play_cue" "$CUES" "$GAP_MS" 500
    "${client[@]}" paplay "$WORK/click.wav"
    sleep 0.3
    kill -INT "$recorder"
    wait "$recorder" || true
    kill "$silence"
    wait "$silence" 2>/dev/null || true
    "$BUILD/tools/cue_onsets/cue_onsets" "$WORK/$server.wav" >"$WORK/$server.onsets"
    cat "$WORK/$server.onsets" >&2
    awk -v n="$name" -v cues="$CUES" '
        { at[NR] = $1; start[NR] = $2; end[NR] = $3; match_[NR] = $5 }
        END {
            heard = NR - 2
            starts = ""; ends = ""; worst = 0
            for (i = 2; i < NR; ++i) {
                starts = starts sprintf("%s%+.1f", i > 2 ? " " : "", start[i])
                ends = ends sprintf("%s%+.1f", i > 2 ? " " : "", end[i])
                lo = start[1] < start[NR] ? start[1] : start[NR]
                hi = start[1] < start[NR] ? start[NR] : start[1]
                d = start[i] < lo ? lo - start[i] : start[i] > hi ? start[i] - hi : 0
                if (d > worst) worst = d
            }
            printf "cue onsets, %d cues 700 ms apart (%s): %d heard; start against the click'"'"'s attack %s ms, end %s ms; paplay before and after %+.1f and %+.1f ms, ends %+.1f and %+.1f ms; farthest start from paplay'"'"'s %.1f ms (goal within 10 ms)\n",
                cues, n, heard, starts, ends, start[1], start[NR], end[1], end[NR], worst
        }' "$WORK/$server.onsets"
done
