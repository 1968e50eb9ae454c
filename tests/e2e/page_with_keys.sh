#!/bin/bash
# Under a window manager (openbox), the keys page the crew from wherever the focus is, as the
# navigator's arrows do: Ctrl+PgDown, Ctrl+End, Ctrl+PgUp and Ctrl+Home move to the next, the
# last, the previous and the first record, and each move plays the cue, heard at a null sink.
NEEDS_DISPLAY=no
source "$(dirname "$0")/lib.sh" "$@"

own_display_with_window_manager
private_sound_server
make_game_dir "$WORK/game" 5
cp "$WORK/game/$DB" "$WORK/original.avm"
start_app "$WORK/game"
find_window
expect_text3 "$(name_of "$WORK/game/$DB" 1)"
# Once the start-up cue has opened the stream and sounded, what is recorded is the keys' cues.
wait_for_stream
sleep 1
# A null sink with nothing playing renders ahead of time; a stream of silence keeps it in step.
pacat --playback --latency-msec=20 -d cap /dev/zero &
silence=$!
parecord --latency-msec=20 -d cap.monitor --file-format=wav "$WORK/heard.wav" &
recorder=$!
tries=0
until [ "$(stat -c %s "$WORK/heard.wav" 2>/dev/null || echo 0)" -gt 8864 ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "the recording does not start"
    sleep 0.1
done

# key, then the rowid of the record current after it; reading Text3 puts the focus there
steps=(
    ctrl+Next 2
    ctrl+End 5
    ctrl+Prior 4
    ctrl+Home 1
)
for ((i = 0; i < ${#steps[@]}; i += 2)); do
    key "${steps[i]}"
    expect_text3 "$(name_of "$WORK/game/$DB" "${steps[i + 1]}")"
    sleep 0.5
done
kill -INT "$recorder"
wait "$recorder"
kill "$silence"
wait "$silence" 2>/dev/null

read -r heard onsets <<<"$(/usr/bin/python3 "$(dirname "$0")/count_sounds.py" "$WORK/heard.wav")" ||
    fail "cannot read the recording"
[ "$heard" = 4 ] || fail "four moves played $heard cues, begun at $onsets s"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "paging changed the database"
