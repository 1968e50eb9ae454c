#!/bin/bash
# Without a mouse, under a window manager (openbox): Ctrl+PgDown pages to the second
# astronaut, Tab reaches the file list and Down picks a bitmap, Tab reaches "Aceito" and Space
# presses it, which takes the focus to the name box, the new name is typed, Shift+Tab goes back
# to "Grava" and Space saves. The record shown, and only it, holds the new name and the file's bytes;
# Alt+F4 then closes the window.
NEEDS_DISPLAY=no
source "$(dirname "$0")/lib.sh" "$@"
command -v convert >/dev/null || skip "imagemagick is not installed"

own_display_with_window_manager
game="$WORK/game"
make_game_dir "$game" 4
picture="$game/aaa foto.bmp"
convert -size 60x40 xc:'#3366CC' -type TrueColor "BMP3:$picture" || fail "cannot write $picture"
new_name="Inês Tavares Rocha"
others_before=$(sql "$game/$DB" "SELECT rowid, Nome, hex(Foto) FROM Disponiveis WHERE rowid <> 2")

start_app "$game"
find_window
# The focus starts on "Saida"; each key waits for the window to have taken the one before.
for step in ctrl+Next Tab Down Tab Tab Tab Tab space ctrl+a; do
    key "$step"
    sleep 0.3
done
paste_text "$new_name"
sleep 0.3
key shift+Tab
sleep 0.3
key shift+Tab
sleep 0.3
key space
wait_for_name "$game/$DB" 2 "$new_name"
[ "$(sql "$game/$DB" "SELECT Foto = readfile('$picture') FROM Disponiveis WHERE rowid = 2")" = 1 ] ||
    fail "record 2 does not hold the picked file's bytes"
[ "$(sql "$game/$DB" "SELECT rowid, Nome, hex(Foto) FROM Disponiveis WHERE rowid <> 2")" = "$others_before" ] ||
    fail "another record changed"

key alt+F4
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "closing the window ended the program with status $APP_STATUS"
