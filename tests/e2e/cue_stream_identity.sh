#!/bin/bash
# While a cue plays, its stream tells the sound server that it is zylcrew's (application name
# and icon name) and an event sound, so that the desktop's volume controls can tell it apart.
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

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
