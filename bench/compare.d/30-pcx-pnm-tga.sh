# PCX, portable anymap and Targa: the 6000 x 4000 picture read (and written) by qvtool against
# ImageMagick and netpbm on the same files. qvtool writes the text anymaps (P1..P3), so the
# peers write text anymaps too. PCX has no writer here: its rows read into a BMP on both sides.
# big.ppm holds 16-bit samples, which raw anymaps here refuse; big8.ppm is its 8-bit copy.
convert "$WORK/big.ppm" -depth 8 "$WORK/big8.ppm"
convert "$WORK/big8.ppm" "$WORK/big.pcx"
convert "$WORK/big8.ppm" -colorspace gray -depth 8 "$WORK/big.pgm"
convert "$WORK/big8.ppm" -monochrome "$WORK/big.pbm"
convert "$WORK/big8.ppm" -orient TopLeft "$WORK/big.tga"
convert "$WORK/big8.ppm" -orient TopLeft -compress RLE "$WORK/big-rle.tga"

row "pcx 24-bit read vs convert" \
  "$QVTOOL convert $WORK/big.pcx $WORK/q.bmp" \
  "convert $WORK/big.pcx BMP3:$WORK/m.bmp"
row "pcx 24-bit read vs netpbm" \
  "$QVTOOL convert $WORK/big.pcx $WORK/q.bmp" \
  "bash -c 'pcxtoppm $WORK/big.pcx | ppmtobmp > $WORK/n.bmp'"
row "ppm raw read vs convert" \
  "$QVTOOL convert $WORK/big8.ppm $WORK/q.bmp" \
  "convert $WORK/big8.ppm BMP3:$WORK/m.bmp"
row "ppm raw read vs netpbm" \
  "$QVTOOL convert $WORK/big8.ppm $WORK/q.bmp" \
  "bash -c 'ppmtobmp $WORK/big8.ppm > $WORK/n.bmp'"
row "ppm text write vs convert" \
  "$QVTOOL convert $WORK/big24.bmp $WORK/q.ppm" \
  "convert $WORK/big24.bmp -compress none $WORK/m.ppm"
row "ppm text write vs netpbm" \
  "$QVTOOL convert $WORK/big24.bmp $WORK/q.ppm" \
  "bash -c 'bmptopnm $WORK/big24.bmp | pnmtoplainpnm > $WORK/n.ppm'"
row "ppm text read+write vs convert" \
  "$QVTOOL convert $WORK/q.ppm $WORK/q2.ppm" \
  "convert $WORK/q.ppm -compress none $WORK/m2.ppm"
row "ppm text read+write vs netpbm" \
  "$QVTOOL convert $WORK/q.ppm $WORK/q2.ppm" \
  "bash -c 'pnmtoplainpnm $WORK/q.ppm > $WORK/n2.ppm'"
row "pgm raw read, text write vs convert" \
  "$QVTOOL convert $WORK/big.pgm $WORK/q.pgm" \
  "convert $WORK/big.pgm -compress none $WORK/m.pgm"
row "pgm raw read, text write vs netpbm" \
  "$QVTOOL convert $WORK/big.pgm $WORK/q.pgm" \
  "bash -c 'pnmtoplainpnm $WORK/big.pgm > $WORK/n.pgm'"
row "pbm raw read, text write vs convert" \
  "$QVTOOL convert $WORK/big.pbm $WORK/q.pbm" \
  "convert $WORK/big.pbm -compress none $WORK/m.pbm"
row "pbm raw read, text write vs netpbm" \
  "$QVTOOL convert $WORK/big.pbm $WORK/q.pbm" \
  "bash -c 'pnmtoplainpnm $WORK/big.pbm > $WORK/n.pbm'"
row "tga 24-bit read+write vs convert" \
  "$QVTOOL convert $WORK/big.tga $WORK/q.tga" \
  "convert $WORK/big.tga -orient TopLeft $WORK/m.tga"
row "tga 24-bit read+write vs netpbm" \
  "$QVTOOL convert $WORK/big.tga $WORK/q.tga" \
  "bash -c 'tgatoppm $WORK/big.tga | ppmtotga -rgb -norle > $WORK/n.tga'"
row "tga run-length read vs convert" \
  "$QVTOOL convert $WORK/big-rle.tga $WORK/q.bmp" \
  "convert $WORK/big-rle.tga BMP3:$WORK/m.bmp"
row "tga run-length read vs netpbm" \
  "$QVTOOL convert $WORK/big-rle.tga $WORK/q.bmp" \
  "bash -c 'tgatoppm $WORK/big-rle.tga | ppmtobmp > $WORK/n.bmp'"
