# GIF decode and encode of a 4000 x 3000 8-bit image, against gifsicle and ImageMagick on the
# same files. gifsicle always decodes and re-encodes; cropping to one pixel leaves its decoding
# (plus a trivial encode), so "decode" rows compare decoding, the "decode+encode" row both,
# and the encode ratio is the difference of the two rows on each side.
MAGICK=$(command -v convert-im6.q16 || command -v convert)
"$MAGICK" "$WORK/big.ppm" -resize '4000x3000!' -colors 256 "$WORK/big.gif"
"$MAGICK" "$WORK/big.gif" -type Palette "BMP3:$WORK/big8.bmp"
row "gif decode vs gifsicle" \
  "$QVTOOL convert $WORK/big.gif $WORK/q.bmp" \
  "gifsicle --crop 0,0+1x1 $WORK/big.gif -o $WORK/s1.gif"
row "gif decode+encode vs gifsicle" \
  "$QVTOOL convert $WORK/big.gif $WORK/q.gif" \
  "gifsicle $WORK/big.gif -o $WORK/s.gif"
row "gif decode vs convert" \
  "$QVTOOL convert $WORK/big.gif $WORK/q.bmp" \
  "$MAGICK $WORK/big.gif BMP3:$WORK/m.bmp"
row "gif encode vs convert" \
  "$QVTOOL convert $WORK/big8.bmp $WORK/q.gif" \
  "$MAGICK $WORK/big8.bmp $WORK/m.gif"
