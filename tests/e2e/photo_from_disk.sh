#!/bin/bash
# Tab from "Saida" to File1, select a bitmap with the keyboard, "Aceito",
# "Grava": the file's exact bytes are in Foto, and both picture boxes show it.
source "$(dirname "$0")/lib.sh" "$@"
command -v convert >/dev/null || skip "imagemagick is not installed"

game="$WORK/game"
make_game_dir "$game" 3
picture="$game/aaa foto.bmp"
convert -size 60x40 xc:'#33CC66' -type TrueColor "BMP3:$picture" || fail "cannot write $picture"

# pixel X Y: the colour at client coordinates of the main window, as RRGGBB.
pixel() {
    import -silent -window "$WID" "$WORK/shot.png" 2>/dev/null || fail "cannot take a screenshot"
    convert "$WORK/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6
}
picture1_centre="$((2280 / 15 + 30)) $((6000 / 15 + 20))"
image1_centre="$((8775 / 15 + 30)) $((1740 / 15 + 20))"

start_app "$game"
find_window
[ "$(pixel $image1_centre)" != 33CC66 ] || fail "Image1 shows the picture before it was saved"

key Tab
key Down
tries=0
until [ "$(pixel $picture1_centre)" = 33CC66 ]; do
    tries=$((tries + 1))
    [ "$tries" -le 25 ] || fail "Picture1 does not show the selected file"
    sleep 0.2
done
[ "$(sql "$game/$DB" "SELECT count(*) FROM Disponiveis WHERE Foto = readfile('$picture')")" = 0 ] ||
    fail "the picture reached the database before \"Grava\""

click_control cmdAdd
click_control cmdUpdate
tries=0
until [ "$(sql "$game/$DB" "SELECT rowid FROM Disponiveis WHERE Foto = readfile('$picture')")" = 1 ]; do
    tries=$((tries + 1))
    [ "$tries" -le 25 ] || fail "record 1 does not hold the file's bytes"
    sleep 0.2
done
[ "$(pixel $image1_centre)" = 33CC66 ] || fail "Image1 does not show the saved picture"
[ "$(pixel $picture1_centre)" = 33CC66 ] || fail "Picture1 no longer shows the picture"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
[ "$(sql "$game/$DB" "PRAGMA integrity_check")" = "'ok'" ] || fail "the database is damaged"
