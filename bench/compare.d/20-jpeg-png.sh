# JPEG and PNG decoding and encoding of a 6000 x 4000 photograph-like picture, against
# libjpeg-turbo's own djpeg and cjpeg and against ImageMagick, each doing the same work:
# the accurate integer DCT for decoding, quality 80 with the floating-point DCT for encoding,
# zlib level 6 with adaptive filtering for PNG. Decoded pictures are written as BMP by all.
cjpeg -quality 85 -outfile "$WORK/big.jpg" "$WORK/big.ppm"
convert "$WORK/big.ppm" -depth 8 -define png:compression-level=6 -define png:compression-filter=5 \
  "$WORK/big.png"
row "jpeg decode vs djpeg" \
  "$QVTOOL convert $WORK/big.jpg $WORK/q.bmp" \
  "djpeg -dct int -bmp -outfile $WORK/d.bmp $WORK/big.jpg"
row "jpeg decode vs convert" \
  "$QVTOOL convert $WORK/big.jpg $WORK/q.bmp" \
  "convert $WORK/big.jpg BMP3:$WORK/m.bmp"
row "jpeg encode vs cjpeg" \
  "$QVTOOL convert $WORK/big24.bmp $WORK/q.jpg --quality 80" \
  "cjpeg -quality 80 -dct float -outfile $WORK/c.jpg $WORK/big24.bmp"
row "jpeg encode vs convert" \
  "$QVTOOL convert $WORK/big24.bmp $WORK/q.jpg --quality 80" \
  "convert $WORK/big24.bmp -quality 80 -define jpeg:dct-method=float $WORK/m.jpg"
row "png decode vs convert" \
  "$QVTOOL convert $WORK/big.png $WORK/q.bmp" \
  "convert $WORK/big.png BMP3:$WORK/m.bmp"
row "png encode vs convert" \
  "$QVTOOL convert $WORK/big24.bmp $WORK/q.png" \
  "convert $WORK/big24.bmp -define png:compression-level=6 -define png:compression-filter=5 $WORK/m.png"
