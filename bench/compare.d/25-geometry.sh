# Stretching, colour reduction and rotation of the 6000 x 4000 photograph against
# ImageMagick, BMP in and out on both sides. The box filter is the nearest peer of the
# area-coverage shrink; ImageMagick's -colors 256 builds a palette and dithers like the
# optimised 252-colour conversion.
for mode in fast medium precise; do
  row "stretch 1500x1000 $mode vs box" \
    "$QVTOOL resize $WORK/big24.bmp $WORK/q.bmp 1500 1000 --stretch $mode" \
    "convert $WORK/big24.bmp -filter box -resize 1500x1000! BMP3:$WORK/m.bmp"
done
# ImageMagick's default resource policy refuses a 12000 x 8000 result, so the doubling rows
# enlarge a 3000 x 2000 copy of the photograph (geometry_bench doubles the full size).
convert "$WORK/big24.bmp" -resize 3000x2000! -type TrueColor "BMP3:$WORK/half24.bmp"
for mode in fast medium precise; do
  row "stretch 2x (3000x2000) $mode vs box" \
    "$QVTOOL resize $WORK/half24.bmp $WORK/q.bmp 6000 4000 --stretch $mode" \
    "convert $WORK/half24.bmp -filter box -resize 6000x4000! BMP3:$WORK/m.bmp"
done
row "252 colours dithered vs -colors 256" \
  "$QVTOOL convert $WORK/big24.bmp $WORK/q.bmp --bits 8 --palette optimized" \
  "convert $WORK/big24.bmp -colors 256 BMP3:$WORK/m.bmp"
row "rotate 30 vs -rotate 30" \
  "$QVTOOL rotate $WORK/big24.bmp $WORK/q.bmp 30" \
  "convert $WORK/big24.bmp -rotate 30 BMP3:$WORK/m.bmp"
