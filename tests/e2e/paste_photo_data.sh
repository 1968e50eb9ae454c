#!/bin/bash
# Pictures put on the clipboard as image data, as a browser's "Copy image" does, pasted into the
# one running window one after another: "Grava" stores, byte for byte, what
# `zylcrew-tripulacao ajustar` makes of the same file (read back through a separate
# connection), and a picture that `ajustar` refuses is refused the same way, before and after
# others were pasted. Cases: PNG, 16-bit PNG, interlaced PNG, JPEG with each orientation tag,
# CMYK JPEG, a JPEG cut short, and a PNG past the pixel ceiling.
source "$(dirname "$0")/lib.sh" "$@"
command -v convert >/dev/null || skip "imagemagick is not installed"
TRIPULACAO=$(dirname "$ZYLCREW")/zylcrew-tripulacao
[ -x "$TRIPULACAO" ] || fail "no companion beside $ZYLCREW"

game="$WORK/game"
make_game_dir "$game" 3
pics="$WORK/pics"
mkdir -p "$pics"

# Asymmetric, so that a turn or a mirror shows: a red block in the top left of a blue field.
convert -size 640x400 xc:'#2040C0' -fill '#D02030' -draw 'rectangle 0,0 200,120' \
    -fill '#30C060' -draw 'circle 450,280 500,300' "$pics/base.png" || fail "cannot write the base picture"
convert "$pics/base.png" -quality 92 "$pics/base.jpg" || fail "cannot write the JPEG"
cp "$pics/base.png" "$pics/plain.png"
convert "$pics/base.png" -depth 16 PNG64:"$pics/deep.png" || fail "cannot write the 16-bit PNG"
convert "$pics/base.png" -interlace PNG "$pics/interlaced.png" || fail "cannot write the interlaced PNG"
convert "$pics/base.png" -colorspace CMYK -quality 92 "$pics/cmyk.jpg" || fail "cannot write the CMYK JPEG"
head -c "$(($(stat -c %s "$pics/base.jpg") * 2 / 3))" "$pics/base.jpg" >"$pics/cut.jpg"
# An Exif block holding only the orientation tag, put after the JPEG's start marker.
for orientation in 1 2 3 4 5 6 7 8; do
    {
        head -c 2 "$pics/base.jpg"
        printf 'FFE10022457869660000''4D4D002A00000008''0001''0112000300000001000%s0000''00000000' "$orientation" |
            python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.stdin.read()))'
        tail -c +3 "$pics/base.jpg"
    } >"$pics/orientation-$orientation.jpg"
done
# A sound PNG header stating 20000 x 10001 pixels, past the 200-megapixel ceiling.
python3 - "$pics/huge.png" <<'EOF' || fail "cannot write the huge PNG's header"
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
raw = zlib.compress(b"\x00" + b"\x00" * 3)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 10001, 8, 2, 0, 0, 0))
                             + chunk(b"IDAT", raw) + chunk(b"IEND", b""))
EOF

start_app "$game"
find_window

CLIP_PID=""
# offer FILE TYPE: FILE's bytes on the clipboard as TYPE, served until the next offer.
offer() {
    if [ -n "$CLIP_PID" ]; then
        kill "$CLIP_PID" 2>/dev/null
        wait "$CLIP_PID" 2>/dev/null
    fi
    xclip -quiet -selection clipboard -t "$2" -i "$1" >/dev/null 2>&1 </dev/null &
    CLIP_PID=$!
    local tries=0
    until timeout 5 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx "$2"; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || fail "cannot put $1 on the clipboard"
        sleep 0.1
    done
}
AT_EXIT+=('[ -n "$CLIP_PID" ] && kill "$CLIP_PID" 2>/dev/null; wait "$CLIP_PID" 2>/dev/null')

stored() { sql "$game/$DB" "SELECT hex(Foto) FROM Disponiveis WHERE rowid = 1"; }

# accepted FILE TYPE: pasted, "Aceito", "Grava": record 1 holds what ajustar makes of FILE.
accepted() {
    local name
    name=$(basename "$1")
    "$TRIPULACAO" ajustar "$1" "$WORK/expected.bmp" >/dev/null 2>"$WORK/ajustar.err" || fail "ajustar refused $name: $(cat "$WORK/ajustar.err")"
    local expected="'$(od -An -v -tx1 "$WORK/expected.bmp" | tr -d ' \n' | tr a-f A-F)'"
    offer "$1" "$2"
    xdotool windowfocus --sync "$WID" || fail "cannot focus the window"
    key ctrl+v
    # "Grava" straight after the paste: it waits for the picture being fitted.
    click_control cmdAdd
    click_control cmdUpdate
    local tries=0
    until [ "$(stored)" = "$expected" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || fail "$name pasted as data: record 1 does not hold what ajustar made of it ($(stored | cut -c1-80)…)"
        sleep 0.2
    done
}

# refused FILE TYPE: ajustar and the paste both say error 7; record 1 keeps its photo.
refused() {
    local name before
    name=$(basename "$1")
    before=$(stored)
    if "$TRIPULACAO" ajustar "$1" "$WORK/expected.bmp" >/dev/null 2>"$WORK/ajustar.err"; then
        fail "ajustar took $name"
    fi
    grep -q "erro 7: " "$WORK/ajustar.err" || fail "ajustar refused $name with: $(cat "$WORK/ajustar.err")"
    local lines
    lines=$(grep -c "^zylcrew: Erro 7:" "$WORK/app.log")
    offer "$1" "$2"
    xdotool windowfocus --sync "$WID" || fail "cannot focus the window"
    key ctrl+v
    find_message_box
    xdotool windowfocus --sync "$BOX" || fail "cannot focus the message box"
    key Return
    local tries=0
    until [ "$(grep -c "^zylcrew: Erro 7:" "$WORK/app.log")" -gt "$lines" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 25 ] || fail "$name pasted as data was not refused with error 7"
        sleep 0.2
    done
    find_window
    [ "$(stored)" = "$before" ] || fail "$name pasted as data changed record 1"
}

refused "$pics/huge.png" image/png
accepted "$pics/plain.png" image/png
accepted "$pics/deep.png" image/png
accepted "$pics/interlaced.png" image/png
for orientation in 1 2 3 4 5 6 7 8; do
    accepted "$pics/orientation-$orientation.jpg" image/jpeg
done
accepted "$pics/cmyk.jpg" image/jpeg
accepted "$pics/cut.jpg" image/jpeg
# Whatever was pasted before, the ceiling holds.
refused "$pics/huge.png" image/png

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
[ "$(sql "$game/$DB" "PRAGMA integrity_check")" = "'ok'" ] || fail "the database is damaged"
