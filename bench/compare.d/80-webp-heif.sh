# WebP, HEIC and AVIF on the 6000 x 4000 picture against the libraries' own tools, each
# doing the same work. WebP: libwebp's defaults on both sides (quality 75, method 4, one
# thread, fancy upsampling; lossless at the default effort), PPM in, BMP out. HEIC/AVIF:
# heif-convert writes only PNG or JPEG (and its JPEG path skips the RGB conversion), so both
# sides decode and write a PNG at zlib's default level; the "png encode" row above shows what
# that part costs.
[ -f "$WORK/big.png" ] || convert "$WORK/big.ppm" -depth 8 "$WORK/big.png"
cwebp -quiet -q 75 "$WORK/big.ppm" -o "$WORK/big.webp"
cwebp -quiet -lossless "$WORK/big.ppm" -o "$WORK/big-lossless.webp"
heif-enc -q 80 -o "$WORK/big.heic" "$WORK/big.png" >/dev/null
heif-enc -q 60 -p speed=8 -o "$WORK/big.avif" "$WORK/big.png" >/dev/null
row "webp lossy decode vs dwebp" \
  "$QVTOOL convert $WORK/big.webp $WORK/q.bmp" \
  "dwebp -quiet $WORK/big.webp -bmp -o $WORK/d.bmp"
row "webp lossless decode vs dwebp" \
  "$QVTOOL convert $WORK/big-lossless.webp $WORK/q.bmp" \
  "dwebp -quiet $WORK/big-lossless.webp -bmp -o $WORK/d.bmp"
row "webp lossy encode vs cwebp" \
  "$QVTOOL convert $WORK/big.ppm $WORK/q.webp --quality 75" \
  "cwebp -quiet -q 75 $WORK/big.ppm -o $WORK/c.webp"
row "webp lossless encode vs cwebp" \
  "$QVTOOL convert $WORK/big.ppm $WORK/q.webp --lossless" \
  "cwebp -quiet -lossless $WORK/big.ppm -o $WORK/c.webp"
row "heic decode vs heif-convert" \
  "$QVTOOL convert $WORK/big.heic $WORK/q.png" \
  "heif-convert $WORK/big.heic $WORK/h.png"
row "avif decode vs heif-convert" \
  "$QVTOOL convert $WORK/big.avif $WORK/q.png" \
  "heif-convert $WORK/big.avif $WORK/h.png"
