#!/bin/bash
# A picture saved into the shown folder while the editor is open appears in File1: picked
# there with the keyboard, it shows in Picture1.
source "$(dirname "$0")/lib.sh" "$@"
command -v convert >/dev/null || skip "imagemagick is not installed"

game="$WORK/game"
make_game_dir "$game" 2

# pixel X Y: the colour at client coordinates of the main window, as RRGGBB.
pixel() {
    import -silent -window "$WID" "$WORK/shot.png" 2>/dev/null || fail "cannot take a screenshot"
    convert "$WORK/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6
}
picture1_centre="$((2280 / 15 + 30)) $((6000 / 15 + 20))"

start_app "$game"
find_window
# Written aside and moved in, as a program saving a picture does.
convert -size 60x40 xc:'#3366CC' -type TrueColor "BMP3:$WORK/nova.bmp" || fail "cannot write a bitmap"
mv "$WORK/nova.bmp" "$game/nova.bmp"

key Tab
tries=0
until [ "$(pixel $picture1_centre)" = 3366CC ]; do
    tries=$((tries + 1))
    [ "$tries" -le 25 ] || fail "the new file cannot be picked in File1"
    key Down
    sleep 0.2
done

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
