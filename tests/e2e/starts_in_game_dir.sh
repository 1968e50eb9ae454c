#!/bin/bash
# Started in a game directory, the window opens where the design puts it with its
# caption, shows the first record, and "Saida" ends the program leaving the
# database untouched (no backup either: nothing was written).
source "$(dirname "$0")/lib.sh" "$@"

make_game_dir "$WORK/game" 5
cp "$WORK/game/$DB" "$WORK/original.avm"
start_app "$WORK/game"
find_window

[ "$(window_name "$WID")" = "$TITLE" ] || fail "caption is '$(window_name "$WID")'"
if ! has_window_manager; then
    read -r x y width height <<<"$(client_geometry "$WID")"
    [ "$x $y $width $height" = "2 22 795 571" ] ||
        fail "client area at $x,$y size ${width}x$height, expected 2,22 size 795x571"
fi

expect_text3 "$(name_of "$WORK/game/$DB" 1)"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "the database changed"
[ ! -e "$WORK/game/$DB.bak" ] || fail "a backup was made though nothing was written"
