# BMP read plus write of a 6000 x 4000 24-bit image, against ImageMagick and a plain copy.
row "bmp 24-bit read+write vs convert" \
  "$QVTOOL convert $WORK/big24.bmp $WORK/q.bmp" \
  "convert $WORK/big24.bmp BMP3:$WORK/m.bmp"
row "bmp 24-bit read+write vs cp" \
  "$QVTOOL convert $WORK/big24.bmp $WORK/q.bmp" \
  "cp $WORK/big24.bmp $WORK/c.bmp"
