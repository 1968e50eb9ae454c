#!/bin/bash
# A PNG photo put on the clipboard as another program copies an image, Ctrl+V in the window,
# "Aceito", "Grava": the record, read through a separate connection, holds a 24-bit BMP of the
# photo box's size, filled with the photo's middle, which the window reads back into Image1.
source "$(dirname "$0")/lib.sh" "$@"
command -v convert >/dev/null || skip "imagemagick is not installed"

game="$WORK/game"
make_game_dir "$game" 3
cp "$game/$DB" "$WORK/original.avm"
# Wide: filling the box keeps the green middle half and crops the red sides.
photo="$WORK/photo.png"
convert -size 1200x600 xc:'#CC3333' -fill '#33CC66' -draw 'rectangle 270,0 929,599' "$photo" ||
    fail "cannot write $photo"

# pixel X Y: the colour at client coordinates of the main window, as RRGGBB.
pixel() {
    import -silent -window "$WID" "$WORK/shot.png" 2>/dev/null || fail "cannot take a screenshot"
    convert "$WORK/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6
}
# near_green RRGGBB: within a few steps of #33CC66 (the scaling blends its edges only).
near_green() {
    local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2}))
    [ $((r - 0x33)) -le 6 ] && [ $((0x33 - r)) -le 6 ] && [ $((g - 0xCC)) -le 6 ] && [ $((0xCC - g)) -le 6 ] &&
        [ $((b - 0x66)) -le 6 ] && [ $((0x66 - b)) -le 6 ]
}
picture1_corner="$((2280 / 15 + 2)) $((6000 / 15 + 2))"
picture1_centre="$((2280 / 15 + 58)) $((6000 / 15 + 59))"
image1_corner="$((8775 / 15 + 2)) $((1740 / 15 + 2))"

start_app "$game"
find_window
# xclip serves the clipboard until the test ends; in the foreground, so that it can be stopped
# and holds none of the test's output open.
xclip -quiet -selection clipboard -t image/png -i "$photo" >/dev/null 2>&1 </dev/null &
AT_EXIT+=("kill $! 2>/dev/null; wait $! 2>/dev/null")
tries=0
until timeout 5 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx image/png; do
    tries=$((tries + 1))
    [ "$tries" -le 50 ] || fail "cannot put the photo on the clipboard"
    sleep 0.1
done
key ctrl+v
tries=0
until near_green "$(pixel $picture1_corner)" && near_green "$(pixel $picture1_centre)"; do
    tries=$((tries + 1))
    [ "$tries" -le 25 ] || fail "Picture1 does not show the pasted photo filling it: $(pixel $picture1_corner)"
    sleep 0.2
done
unchanged='SELECT count(*) FROM Disponiveis AS now, original.Disponiveis AS was WHERE now.rowid = 1 AND was.rowid = 1
           AND now.Foto IS was.Foto'
[ "$(sql "$game/$DB" "ATTACH '$WORK/original.avm' AS original; $unchanged")" = 1 ] ||
    fail "the photo reached the database before \"Grava\""

click_control cmdAdd
click_control cmdUpdate
# Size, width, height, bits a pixel, compression of the stored bitmap.
header='SELECT length(Foto), hex(substr(Foto, 1, 2)), hex(substr(Foto, 19, 4)), hex(substr(Foto, 23, 4)),
               hex(substr(Foto, 29, 2)), hex(substr(Foto, 31, 4)) FROM Disponiveis WHERE rowid = 1'
expected="41590,'424D','75000000','76000000','1800','00000000'"
tries=0
until [ "$(sql "$game/$DB" "$header")" = "$expected" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 25 ] || fail "record 1 holds $(sql "$game/$DB" "$header"), expected $expected"
    sleep 0.2
done
near_green "$(pixel $image1_corner)" || fail "Image1 does not show the saved photo: $(pixel $image1_corner)"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
others='SELECT rowid, * FROM Disponiveis WHERE rowid <> 1 ORDER BY rowid'
[ "$(sql "$game/$DB" "$others")" = "$(sql "$WORK/original.avm" "$others")" ] || fail "other records changed"
[ "$(sql "$game/$DB" "PRAGMA integrity_check")" = "'ok'" ] || fail "the database is damaged"
