# TIFF read plus write of a 6000 x 4000 RGB image, uncompressed and PackBits, against
# libtiff's tiffcp and ImageMagick on the same files; and reading LZW and Deflate files (by
# wall time and by processor time).
# qvtool writes uncompressed TIFF, so every row writes an uncompressed copy on both sides.
convert "$WORK/big.ppm" -depth 8 -compress None "$WORK/big-none.tif"
convert "$WORK/big.ppm" -depth 8 -compress RLE "$WORK/big-packbits.tif"
tiffcp -c lzw:2 "$WORK/big-none.tif" "$WORK/big-lzw.tif"
tiffcp -c zip:2 "$WORK/big-none.tif" "$WORK/big-zip.tif"
row "tiff none read+write vs tiffcp" \
  "$QVTOOL convert $WORK/big-none.tif $WORK/q.tif" \
  "tiffcp -c none $WORK/big-none.tif $WORK/t.tif"
row "tiff none read+write vs convert" \
  "$QVTOOL convert $WORK/big-none.tif $WORK/q.tif" \
  "convert $WORK/big-none.tif -compress None $WORK/m.tif"
row "tiff packbits read, none write vs tiffcp" \
  "$QVTOOL convert $WORK/big-packbits.tif $WORK/q.tif" \
  "tiffcp -c none $WORK/big-packbits.tif $WORK/t.tif"
row "tiff packbits read, none write vs convert" \
  "$QVTOOL convert $WORK/big-packbits.tif $WORK/q.tif" \
  "convert $WORK/big-packbits.tif -compress None $WORK/m.tif"
row "tiff lzw+pred read, none write vs tiffcp" \
  "$QVTOOL convert $WORK/big-lzw.tif $WORK/q.tif" \
  "tiffcp -c none $WORK/big-lzw.tif $WORK/t.tif"
row "tiff zip+pred read, none write vs tiffcp" \
  "$QVTOOL convert $WORK/big-zip.tif $WORK/q.tif" \
  "tiffcp -c none $WORK/big-zip.tif $WORK/t.tif"
# The same two files by processor time. qvtool flushes what it writes to the disk before it
# ends, so the peer's output is flushed the same way.
cpu_row "tiff lzw+pred read vs tiffcp" \
  "$QVTOOL convert $WORK/big-lzw.tif $WORK/q.tif" \
  "sh -c 'tiffcp -c none $WORK/big-lzw.tif $WORK/t.tif && sync $WORK/t.tif'"
cpu_row "tiff zip+pred read vs tiffcp" \
  "$QVTOOL convert $WORK/big-zip.tif $WORK/q.tif" \
  "sh -c 'tiffcp -c none $WORK/big-zip.tif $WORK/t.tif && sync $WORK/t.tif'"
