// The bitmap effects: stand-alone routines that change a 24-bit bitmap in place (or write a
// target of the source's size). Rows are worked from the top and pixels from the left unless
// a routine says otherwise; that order is part of each in-place result.
//
// Every routine keeps its reads and writes inside the bitmap whatever its parameters: values
// beyond the ranges the effect dialogs offer give a defined result, never a stray access.
// Source/target routines require equal sizes (std::invalid_argument otherwise); source and
// target may be the same bitmap.
#pragma once

#include <cstdint>

#include "effects/bitmap_view.h"
#include "image/core/types.h"

namespace qv {

// ---- noise ----
// Three Random(Amount) draws per pixel (blue, green, red), each added less Amount div 2.
void AddColorNoise(const TBitmapView& bitmap, int amount);
// One Random(Amount) - Amount div 2 per pixel, added to all three channels.
void AddMonoNoise(const TBitmapView& bitmap, int amount);
// Each pixel, column by column, takes a random pixel near it (Amount at most away).
void Spray(const TBitmapView& bitmap, int amount);

// ---- blurs ----
void AntiAlias(const TBitmapView& bitmap);
// The average of the four neighbours, in place, inside the rectangle less the outer frame.
void AntiAliasRect(const TBitmapView& bitmap, int x1, int y1, int x2, int y2);
// Averages the four diagonal samples Amount away; samples past an edge are mirrored and then
// kept inside the bitmap.
void SplitBlur(const TBitmapView& bitmap, int amount);
// SplitBlur with distance 3, Amount + 1 times.
void GaussianBlur(const TBitmapView& bitmap, int amount);

// ---- tone ----
void Grayscale(const TBitmapView& bitmap);
void Darkness(const TBitmapView& bitmap, int amount);
// Inverts the pixels whose channel average exceeds Threshold.
void Solarize(const TBitmapView& source, const TBitmapView& target, int threshold);
// Each channel becomes Levels x Round(c / Levels), kept at 255 when that exceeds it.
// Levels of 0 copies unchanged.
void Posterize(const TBitmapView& source, const TBitmapView& target, int levels);
void Emboss(const TBitmapView& bitmap);
// Blackens the borders between colour areas of a 256-colour copy of the bitmap.
void Trace(const TBitmapView& bitmap, int intensity);

// ---- distortions ----
void Mosaic(const TBitmapView& bitmap, int size);
// Twists around the centre; Amount 0 twists as Amount 1 does.
void Twist(const TBitmapView& source, const TBitmapView& target, int amount);
// Style 0, 1 or 2 (other values act as the nearest of them).
void Wave(const TBitmapView& bitmap, int amount, int interference, int style);
void Shake(const TBitmapView& source, const TBitmapView& target, float factor);
void ShakeDown(const TBitmapView& source, const TBitmapView& target, float factor);
void Triangles(const TBitmapView& bitmap, int amount);
void RippleTooth(const TBitmapView& bitmap, int amount);
void RippleTriangle(const TBitmapView& bitmap, int amount);
// Reseeds the program-wide generator from the clock first.
void RippleRandom(const TBitmapView& bitmap, int amount);
void HeightMap(const TBitmapView& bitmap, int amount);

// ---- textures ----
void TexturizeTile(const TBitmapView& bitmap, int amount);
void TexturizeOverlap(const TBitmapView& bitmap, int amount);

// ---- borders and shapes ----
// Darkness, then every pixel outside the ellipse inscribed in `rect` becomes `color`.
void SpotLight(const TBitmapView& bitmap, int amount, const TRect& rect, TRGB color);
// Every pixel outside the ellipse inscribed in the whole bitmap becomes `color`.
void Oval(const TBitmapView& bitmap, TRGB color);
void MakeSeamless(const TBitmapView& bitmap, uint8_t amount);
void Buttonize(const TBitmapView& bitmap, uint8_t depth, int weight);

// ---- shared formulas ----
inline int ClampByte(int64_t v) {
  return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}
inline int Lighten(int c, int64_t k) {
  return ClampByte(c + k * (255 - c) / 255);
}
inline int Darken(int c, int64_t k) {
  return ClampByte(c - k * c / 255);
}

}  // namespace qv
