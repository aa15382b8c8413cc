# Colour and convolution filters on the 6000 x 4000 24-bit picture (read, filter, write), each
# against the nearest ImageMagick operation on the same file. Convolutions give ImageMagick
# the very kernel that qvtool builds for the same settings.
K_SMOOTH5="5x5:0,1,2,1,0,1,6,10,6,1,2,10,16,10,2,1,6,10,6,1,0,1,2,1,0"
K_SHARPEN="3x3:-3,-7,-3,-7,112,-7,-3,-7,-3"
K_DETAIL="3x3:-3,-7,-3,-7,55,-7,-3,-7,-3"
K_CONTOUR="3x3:-1,-1,-1,-1,9,-1,-1,-1,-1"
K_RING="5x5:17,25,23,25,17,25,0,0,0,25,23,0,0,0,23,25,0,0,0,25,17,25,23,25,17"
IN="$WORK/big24.bmp"

filter_row() {  # NAME "QVTOOL FILTER ARGS" "CONVERT OPERATION"
  row "filter $1" "$QVTOOL filter $IN $WORK/q.bmp $2" "convert $IN $3 BMP3:$WORK/m.bmp"
}

filter_row "negative vs -negate" "negative" "-negate"
filter_row "grayscale vs -colorspace gray" "grayscale" "-colorspace gray"
filter_row "bcg vs -brightness-contrast" "bcg brightness=10 contrast=1.2" "-brightness-contrast 10x20"
filter_row "bcg gamma vs -gamma" "bcg gamma=2" "-gamma 0.5"
filter_row "bcg usey vs -gamma on Y" "bcg gamma=2 usey=1" \
  "-colorspace YCbCr -channel R -gamma 0.5 +channel -colorspace sRGB"
filter_row "rgb vs -evaluate add" "rgb red=20" "-channel R -evaluate add 20% +channel"
filter_row "cmy vs -evaluate subtract" "cmy cyan=20" "-channel R -evaluate subtract 20% +channel"
filter_row "ycbcr vs YCbCr -evaluate" "ycbcr y=15" \
  "-colorspace YCbCr -channel R -evaluate add 15% +channel -colorspace sRGB"
filter_row "hls vs -modulate (HSL)" "hls h=30" "-modulate 100,100,116.67"
filter_row "hsv vs -modulate (HSB)" "hsv s=20" "-define modulate:colorspace=HSB -modulate 100,120,100"
filter_row "smooth 5x5 vs -convolve" "smooth stddeviation=1" "-define convolve:scale=! -convolve $K_SMOOTH5"
filter_row "smooth 7x7 vs -blur" "smooth" "-blur 0x1.3"
filter_row "sharpen vs -convolve" "sharpen" "-define convolve:scale=! -convolve $K_SHARPEN"
filter_row "detail vs -convolve" "detail" "-define convolve:scale=! -convolve $K_DETAIL"
filter_row "contour vs -convolve" "contour" \
  "-define convolve:scale=100 -bias 100% -convolve $K_CONTOUR"
filter_row "ring blur vs -convolve" "blur" "-define convolve:scale=! -convolve $K_RING"
