#!/bin/bash
# "Saida" while "Grava" is enabled ends the program at once: the pending name is
# not written and no backup is made.
source "$(dirname "$0")/lib.sh" "$@"

make_game_dir "$WORK/game" 3
cp "$WORK/game/$DB" "$WORK/original.avm"
start_app "$WORK/game"
find_window
click_navigator next
expect_text3 "$(name_of "$WORK/game/$DB" 2)"

click_control cmdAdd
click_control Text3
key ctrl+a
type_text "Nome por gravar"
expect_text3 "Nome por gravar"
click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "the pending edit reached the database"
[ ! -e "$WORK/game/$DB.bak" ] || fail "a backup was made though nothing was written"
