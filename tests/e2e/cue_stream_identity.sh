#!/bin/bash
# While a cue plays, its stream tells the sound server that it is zylcrew's (application name
# and icon name) and an event sound, so that the desktop's volume controls can tell it apart;
# and it loads no media back end to get there.
source "$(dirname "$0")/lib.sh" "$@"

private_sound_server
make_game_dir "$WORK/game" 3
start_app "$WORK/game"
find_window

key ctrl+Next
wait_for_stream
for property in 'application.name = "zylcrew"' 'application.icon_name = "zylcrew"' 'media.role = "event"'; do
    grep -qF "$property" <<<"$STREAM" || fail "the stream does not say $property: $STREAM"
done
# The cue reaches the server through its client library alone: no media back end is loaded
# (Qt Multimedia's loads its FFmpeg back end, which writes to standard error, on Qt 6.8), and
# the program has said nothing on standard error or output.
backends=$(grep -o -E '/[^ ]*lib(Qt6Multimedia|avcodec|avformat|avutil|gst[a-z]*)[^ /]*\.so[^ ]*' "/proc/$APP_PID/maps" | sort -u)
[ -z "$backends" ] || fail "the cue loaded a media back end: $backends"
[ ! -s "$WORK/app.log" ] || fail "the program wrote: $(cat "$WORK/app.log")"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
