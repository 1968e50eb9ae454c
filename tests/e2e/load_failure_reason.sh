#!/bin/bash
# A picture that cannot be loaded keeps the designed message box, and its file name and
# the real reason, number and description, go to standard error.
source "$(dirname "$0")/lib.sh" "$@"

game="$WORK/game"
make_game_dir "$game" 2
printf 'not a picture\n' >"$game/aaa falsa.bmp"

start_app "$game"
find_window
key Tab
key Down
find_message_box
[ "$(window_name "$BOX")" = "zylcrew" ] || fail "message box titled '$(window_name "$BOX")'"
xdotool windowfocus --sync "$BOX" || fail "cannot focus the message box"
key Return

expected="zylcrew: Não encontra o Ficheiro *.BMP: $game/aaa falsa.bmp: erro 481: Imagem inválida."
tries=0
until grep -qxF "$expected" "$WORK/app.log"; do
    tries=$((tries + 1))
    [ "$tries" -le 25 ] || fail "standard error does not say: $expected"
    sleep 0.2
done
kill -0 "$APP_PID" 2>/dev/null || fail "the failed load ended the program"
find_window
click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
