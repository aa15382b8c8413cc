# Resampling filters: qvtool resize --filter against ImageMagick -filter NAME -resize and,
# for the kernels it shares (Triangle = linear, Lanczos = lanczos3, Mitchell), libvips
# resize --kernel. Shrinks the 6000 x 4000 input to 1500 x 1000 and enlarges a 1000 x 750
# copy to 4000 x 3000. Every tool reads the same 8-bit PPM; each writes its own raw format
# (qvtool BMP, the peers binary PPM) of the same size.
# Sourced by compare.sh, which provides row, $QVTOOL and $WORK.

# The real ImageMagick, not a wrapper that may stand in front of it on the PATH.
IM_CONVERT=$(command -v /usr/bin/convert || command -v convert)
"$IM_CONVERT" "$WORK/big.ppm" -depth 8 "$WORK/rs-big.ppm"
"$IM_CONVERT" "$WORK/rs-big.ppm" -filter Box -resize '1000x750!' -depth 8 "$WORK/rs-small.ppm"

# qvtool name, ImageMagick name, libvips kernel (empty when it has no such kernel)
RS_FILTERS=(
  "box Box -"
  "triangle Triangle linear"
  "hermite Hermite -"
  "bell Quadratic -"
  "bspline Spline -"
  "lanczos Lanczos lanczos3"
  "mitchell Mitchell mitchell"
)

rs_rows() {
  local label=$1 in=$2 w=$3 h=$4 scale=$5
  local entry ours im vk
  for entry in "${RS_FILTERS[@]}"; do
    read -r ours im vk <<<"$entry"
    row "resize $label $ours vs convert" \
      "$QVTOOL resize $in $WORK/rs-q.bmp $w $h --filter $ours" \
      "$IM_CONVERT $in -filter $im -resize ${w}x${h}! $WORK/rs-m.ppm"
    if [ "$vk" != "-" ]; then
      row "resize $label $ours vs vips $vk" \
        "$QVTOOL resize $in $WORK/rs-q.bmp $w $h --filter $ours" \
        "vips resize $in $WORK/rs-v.ppm $scale --kernel $vk"
    fi
  done
}

rs_rows "6000x4000->1500x1000" "$WORK/rs-big.ppm" 1500 1000 0.25
rs_rows "1000x750->4000x3000" "$WORK/rs-small.ppm" 4000 3000 4
