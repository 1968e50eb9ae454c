#!/bin/bash
# Figures for fitting a photo to the photo box, beside ImageMagick fitting the same file to the
# same box in the same run (convert IN -auto-orient -resize 117x118^ -gravity center
# -extent 117x118 BMP3:OUT), each a whole process through proc_peak, in turns:
#   an 8000 x 6000 JPEG, a phone's 48 megapixels (decoded at reduced size);
#   a 4000 x 3000 PNG, 12 megapixels (its rows scaled as they are read);
#   a 640 x 480 JPEG, the floor the big JPEG's memory is compared with;
#   a 14000 x 14000 16-bit RGBA PNG, 196 megapixels (read row by row), beside libvips'
#   vipsthumbnail (vipsthumbnail IN --size 117x118 --smartcrop centre -o OUT.png), since
#   ImageMagick's policy refuses a picture that size.
# The photos are made once with ImageMagick (a fractal with noise, so that they compress as a
# photo does) and kept in build-bench/bench-data/photos/. Prints one line per figure; asserts
# nothing.
#   ZYL_PHOTO_RUNS=11 bench/photo_fitting.sh   # more turns (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
RUNS=${ZYL_PHOTO_RUNS:-7}

scripts/install-deps
# After install-deps: reading the presets takes python3.
BUILD=$(zyl_build_dir bench)
DATA=$BUILD/bench-data/photos
zyl_build bench zylcrew-tripulacao proc_peak

TRIPULACAO=$BUILD/zylcrew-tripulacao
PEAK=$BUILD/bench/proc_peak
WORK=$(mktemp -d -p "$BUILD")
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$DATA"
if [ ! -f "$DATA/phone.jpg" ]; then
    echo "making the photos" >&2
    convert -size 800x600 -seed 7 plasma:fractal -resize '8000x6000!' -attenuate 0.4 +noise Gaussian \
        -quality 90 "$DATA/phone.jpg"
    convert "$DATA/phone.jpg" -resize 4000x3000 "$DATA/twelve.png"
    convert "$DATA/phone.jpg" -resize 640x480 -quality 90 "$DATA/small.jpg"
fi
if [ ! -f "$DATA/deep.png" ]; then
    echo "making the 16-bit PNG" >&2
    # Row by row: no tool at hand writes a picture that size without holding it whole. Each row
    # repeats within deflate's window, so that the file stays small, as a drawing's would.
    python3 - "$DATA/deep.png" 14000 14000 <<'EOF'
import struct, sys, zlib
out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(f, kind, data):
    f.write(struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    chunk(f, b"IHDR", struct.pack(">IIBBBBB", w, h, 16, 6, 0, 0, 0))
    z = zlib.compressobj(6)
    row = b"\x00" + b"".join(struct.pack(">HHHH", (x % 1024) * 64, 30000, 65535 - (x % 1024) * 64, 65535) for x in range(w))
    idat = bytearray()
    for y in range(h):
        idat += z.compress(row)
        if len(idat) > 1 << 20:
            chunk(f, b"IDAT", bytes(idat))
            idat = bytearray()
    idat += z.flush()
    chunk(f, b"IDAT", bytes(idat))
    chunk(f, b"IEND", b"")
EOF
fi

declare -A MS KB
# run NAME COMMAND...: one turn; keeps "ms kB" in $WORK/NAME.
run() {
    local name=$1
    shift
    "$PEAK" --cwd "$WORK" -- "$@" >>"$WORK/$name" || { echo "$name failed" >&2; exit 1; }
}
# median NAME FIELD: the median of one field over the turns.
median() { cut -d' ' -f"$2" "$WORK/$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for photo in phone.jpg twelve.png small.jpg; do
    echo "fitting $photo, $RUNS turns" >&2
    for _ in $(seq "$RUNS"); do
        run "ours-$photo" "$TRIPULACAO" ajustar "$DATA/$photo" ours.bmp
        run "magick-$photo" convert "$DATA/$photo" -auto-orient -resize '117x118^' -gravity center \
            -extent 117x118 BMP3:magick.bmp
    done
    for who in ours magick; do
        MS[$who-$photo]=$(median "$who-$photo" 1)
        KB[$who-$photo]=$(median "$who-$photo" 2)
    done
done
echo "fitting deep.png, $RUNS turns" >&2
for _ in $(seq "$RUNS"); do
    run ours-deep "$TRIPULACAO" ajustar "$DATA/deep.png" ours.bmp
    run vips-deep vipsthumbnail "$DATA/deep.png" --size 117x118 --smartcrop centre -o vips.png
done
for who in ours vips; do
    MS[$who-deep]=$(median "$who-deep" 1)
    KB[$who-deep]=$(median "$who-deep" 2)
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
echo "photo fitting figures, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores of $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), load $(cut -d' ' -f1-3 /proc/loadavg), medians of $RUNS turns"
echo "fitting an 8000 x 6000 JPEG ($(du -m "$DATA/phone.jpg" | cut -f1) MB): ${MS[ours-phone.jpg]} ms, ratio $(ratio "${MS[ours-phone.jpg]}" "${MS[magick-phone.jpg]}") against ImageMagick's convert (${MS[magick-phone.jpg]} ms); goal at most 0.2"
echo "peak memory fitting the 8000 x 6000 JPEG: $(mb "${KB[ours-phone.jpg]}") MB, $(awk -v a="${KB[ours-phone.jpg]}" -v b="${KB[ours-small.jpg]}" 'BEGIN { printf "%.1f", (a - b) / 1024 }') MB more than a 640 x 480 one ($(mb "${KB[ours-small.jpg]}") MB); goal at most 50 MB more; ImageMagick $(mb "${KB[magick-phone.jpg]}") MB and $(mb "${KB[magick-small.jpg]}") MB"
echo "fitting a 4000 x 3000 PNG ($(du -m "$DATA/twelve.png" | cut -f1) MB): ${MS[ours-twelve.png]} ms, ratio $(ratio "${MS[ours-twelve.png]}" "${MS[magick-twelve.png]}") against ImageMagick's convert (${MS[magick-twelve.png]} ms); goal at most 0.5; peak memory $(mb "${KB[ours-twelve.png]}") MB against $(mb "${KB[magick-twelve.png]}") MB"
echo "fitting a 640 x 480 JPEG: ${MS[ours-small.jpg]} ms, ratio $(ratio "${MS[ours-small.jpg]}" "${MS[magick-small.jpg]}") against ImageMagick's convert (${MS[magick-small.jpg]} ms)"
echo "fitting a 14000 x 14000 16-bit RGBA PNG ($(du -m "$DATA/deep.png" | cut -f1) MB): ${MS[ours-deep]} ms, ratio $(ratio "${MS[ours-deep]}" "${MS[vips-deep]}") against vipsthumbnail (${MS[vips-deep]} ms); peak memory $(mb "${KB[ours-deep]}") MB against $(mb "${KB[vips-deep]}") MB; goal at most 256 MB more than the 640 x 480 JPEG ($(mb "${KB[ours-small.jpg]}") MB)"
