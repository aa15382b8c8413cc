// Rotation by any angle, sampling the source through the inverse map of every target pixel.
// Positive angles turn clockwise on the screen (y grows downwards).
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_access.h"
#include "image/core/pixel_graphic.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// Rounding without a library call per pixel. Callers keep |v| well below 2^62.
// Halves go to even, as the default rounding mode does.
inline int64_t RoundEven(double v) {
#if defined(__SSE2__)
  // Uses the current rounding mode: under the default, 2.5 gives 2 and 3.5 gives 4.
  return _mm_cvtsd_si64(_mm_set_sd(v));
#else
  return static_cast<int64_t>(std::nearbyint(v));
#endif
}
// Truncation moves toward zero, so a negative fraction is lowered: -2.5 truncates to -2 and
// becomes -3; Ceil mirrors this.
inline int64_t Floor(double v) {
  auto t = static_cast<int64_t>(v);
  return t - (v < static_cast<double>(t) ? 1 : 0);
}
inline int64_t Ceil(double v) {
  auto t = static_cast<int64_t>(v);
  return t + (v > static_cast<double>(t) ? 1 : 0);
}

// Into 0..360 by a floating remainder (repeated subtraction never ends for huge angles); an
// angle within 0.01 of a multiple of 90 becomes that multiple, so quarter turns map exactly.
double NormalizeAngle(double angle) {
  // Infinity and NaN throw before any pixel is touched.
  if (!std::isfinite(angle)) throw EPixelGraphic(FormatMessage1(20, "Angle"));
  if (angle > 360) {
    angle = std::fmod(angle, 360);
    // Exact multiples above a full turn, such as 720, become 360 rather than 0.
    if (angle == 0) angle = 360;
  } else if (angle < 0) {
    angle = std::fmod(angle, 360);
    // fmod keeps the sign, so -90 gives -90 and is lifted to 270.
    if (angle < 0) angle += 360;
  }
  double rounded = std::nearbyint(angle);  // halves to even
  // For 89.996 the rounded angle and its multiple are both 90, the gap 0.004 is within 0.01 and
  // the angle becomes exactly 90; 45.3 keeps its fraction.
  double multiple = std::trunc(rounded / 90) * 90;
  if (std::fabs(angle - multiple) <= 0.01) angle = rounded;
  return angle;
}

bool QuarterTurn(double normalized) {
  // Quarter turns are sampled by nearest pixel whatever RotateMode says.
  return std::fmod(normalized, 90) == 0;
}

// When lo exceeds hi no coordinate passes InCols or InRows, so nothing is sampled.
struct TRange {
  int64_t lo, hi;  // inclusive
};

// The sampling of one RotateRect call.
class TRotator {
 public:
  TRotator(TPixelGraphic& target, TPixelGraphic& source, double angle, double dstCX, double dstCY,
           double srcCX, double srcCY, TRange srcCols, TRange srcRows)
      : target_(target),
        src_(source),
        dstCX_(dstCX),
        dstCY_(dstCY),
        srcCX_(srcCX),
        srcCY_(srcCY),
        cols_(srcCols),
        rows_(srcRows) {
    double theta = angle * std::numbers::pi / 180;
    cos_ = std::cos(theta);
    sin_ = std::sin(theta);
  }

  double Cos() const { return cos_; }
  double Sin() const { return sin_; }

  // Maps each pixel of the inclusive target box back to a source position and samples it;
  // positions outside the source leave the target pixel unchanged.
  void Run(int x0, int x1, int y0, int y1, bool nearest) {
    TColorWriter writer(target_);
    target_.ProgressStart();
    try {
      for (int y = y0; y <= y1; ++y) {
        writer.BeginRow(y);
        const double dy = y - dstCY_, ys = dy * sin_, yc = dy * cos_;
        const bool reversed = writer.Reversed();
        for (int i = 0; i <= x1 - x0; ++i) {
          int x = reversed ? x1 - i : x0 + i;
          const double dx = x - dstCX_;
          // Inverse of the corner mapping in RotateRect: at 90 degrees the pixel one right of the
          // target centre reads the pixel one above the source centre, turning the image
          // clockwise.
          const double sx = dx * cos_ + ys + srcCX_;
          const double sy = -dx * sin_ + yc + srcCY_;
          if (nearest)
            Nearest(writer, x, sx, sy);
          else
            Bilinear(writer, x, sx, sy);
        }
        // A true return stops after this row; written rows stay and ProgressEnd still runs.
        if (target_.Progress(y - y0, y1 - y0)) break;
      }
    } catch (...) {
      target_.ProgressEnd();
      throw;
    }
    target_.ProgressEnd();
  }

 private:
  bool InCols(int64_t v) const { return v >= cols_.lo && v <= cols_.hi; }
  bool InRows(int64_t v) const { return v >= rows_.lo && v <= rows_.hi; }
  // False also for a coordinate that is not a number.
  bool Near(double sx, double sy) const {
    // NaN fails every comparison, and the bound keeps values small enough for RoundEven.
    return sx > cols_.lo - 1 && sx < cols_.hi + 1 && sy > rows_.lo - 1 && sy < rows_.hi + 1;
  }

  void Nearest(TColorWriter& writer, int x, double sx, double sy) {
    if (!Near(sx, sy)) return;
    int64_t rx = RoundEven(sx), ry = RoundEven(sy);
    // sx = hi + 0.6 passes Near but rounds to hi + 1, so that pixel is skipped.
    if (!InCols(rx) || !InRows(ry)) return;
    TRGB c = src_.At(static_cast<int>(rx), static_cast<int>(ry));
    writer.Put(x, GetRValue(c), GetGValue(c), GetBValue(c));
  }

  // Neighbours outside the source take the target's own colour, so edges blend into what the
  // target already holds.
  void Bilinear(TColorWriter& writer, int x, double sx, double sy) {
    if (!Near(sx, sy)) return;  // no neighbour can be inside
    const int64_t i = Floor(sx), j = Ceil(sx), k = Floor(sy), l = Ceil(sy);
    const bool inI = InCols(i), inJ = InCols(j), inK = InRows(k), inL = InRows(l);
    // Needs one inside column neighbour and one inside row neighbour; otherwise the pixel is left
    // unchanged.
    if (!((inI || inJ) && (inK || inL))) return;
    // Blue, green, red of the four neighbours: straight from 24-bit rows, else unpacked.
    const uint8_t* p[4];
    uint8_t unpacked[4][3];
    bool ownRead = false;
    TRGB own = 0;
    auto fetch = [&](int slot, bool inside, int64_t cx, int64_t cy) {
      // Inside neighbours of a 24-bit source are read in place, already blue, green, red.
      if (inside && src_.TrueColor()) {
        p[slot] = src_.RawRow(static_cast<int>(cy)) + 3 * cx;
        return;
      }
      TRGB c;
      if (inside) {
        c = src_.At(static_cast<int>(cx), static_cast<int>(cy));
      } else {
        // The target's colour at x is read once and reused for every outside neighbour.
        if (!ownRead) own = writer.Current(x), ownRead = true;
        c = own;
      }
      unpacked[slot][0] = static_cast<uint8_t>(GetBValue(c));
      unpacked[slot][1] = static_cast<uint8_t>(GetGValue(c));
      unpacked[slot][2] = static_cast<uint8_t>(GetRValue(c));
      p[slot] = unpacked[slot];
    };
    fetch(0, inI && inK, i, k);
    fetch(1, inI && inL, i, l);
    fetch(2, inJ && inK, j, k);
    fetch(3, inJ && inL, j, l);
    const double di = static_cast<double>(i), dj = static_cast<double>(j);
    const double dk = static_cast<double>(k), dl = static_cast<double>(l);
    // Weight is one minus the distance: sx = 2.25 gives column 2 weight 0.75 and column 3 weight
    // 0.25; on an integer coordinate i equals j and that pixel counts twice at 0.5.
    const double fi = i == j ? 0.5 : 1 - (sx - di), fj = i == j ? 0.5 : 1 - (dj - sx);
    const double fk = k == l ? 0.5 : 1 - (sy - dk), fl = k == l ? 0.5 : 1 - (dl - sy);
    const double wIK = fi * fk, wIL = fi * fl, wJK = fj * fk, wJL = fj * fl;
    int v[3];
    for (int c = 0; c < 3; ++c) {
      double sum = wIK * p[0][c] + wIL * p[1][c] + wJK * p[2][c] + wJL * p[3][c];
      v[c] = static_cast<int>(std::clamp<int64_t>(RoundEven(sum), 0, 255));
    }
    // v holds blue, green, red; Put takes red first.
    writer.Put(x, v[2], v[1], v[0]);
  }

  TPixelGraphic& target_;
  TSourcePixels src_;
  double dstCX_, dstCY_, srcCX_, srcCY_;
  TRange cols_, rows_;
  double cos_ = 1, sin_ = 0;
};

}  // namespace

void TPixelGraphic::RotateRect(double dstCX, double dstCY, TPixelGraphic& source, int srcLeft,
                               int srcTop, int srcW, int srcH, double srcCX, double srcCY,
                               double angle) {
  angle = NormalizeAngle(angle);
  Flush();
  if (srcW <= 0 || srcH <= 0 || !HasPixels(*this) || !HasPixels(source)) return;
  auto snapshot = SnapshotIfSame(*this, source);
  TPixelGraphic& from = snapshot ? *snapshot : source;
  // Clipped in 64 bits so srcLeft + srcW cannot overflow: srcLeft -5, srcW 20 on a 10-wide source
  // gives columns 0..9.
  TRange cols{std::max<int64_t>(0, srcLeft),
              std::min<int64_t>(int64_t{srcLeft} + srcW - 1, from.Width() - 1)};
  TRange rows{std::max<int64_t>(0, srcTop),
              std::min<int64_t>(int64_t{srcTop} + srcH - 1, from.Height() - 1)};
  TRotator rotator(*this, from, angle, dstCX, dstCY, srcCX, srcCY, cols, rows);

  // The target box spans the rotated corners of the source rectangle.
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  // Corners use the unclipped rectangle with far edges one past the last pixel; box pixels whose
  // samples miss the source are skipped by the rotator.
  for (double cx : {static_cast<double>(srcLeft), static_cast<double>(srcLeft) + srcW})
    for (double cy : {static_cast<double>(srcTop), static_cast<double>(srcTop) + srcH}) {
      double px = (cx - srcCX) * rotator.Cos() - (cy - srcCY) * rotator.Sin() + dstCX;
      double py = (cx - srcCX) * rotator.Sin() + (cy - srcCY) * rotator.Cos() + dstCY;
      minX = std::min(minX, px), maxX = std::max(maxX, px);
      minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
  // Rounded outwards, then clipped to the target.
  double x0 = std::max(std::floor(minX), 0.0), x1 = std::min(std::ceil(maxX), width_ - 1.0);
  double y0 = std::max(std::floor(minY), 0.0), y1 = std::min(std::ceil(maxY), height_ - 1.0);
  if (x0 <= x1 && y0 <= y1)  // also false for a box that is not a number
    rotator.Run(static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(y0),
                static_cast<int>(y1), RotateMode == 0 || QuarterTurn(angle));
  // Raised even when the box held no target pixel.
  Changed();
}

void TPixelGraphic::Rotate(bool resize, TPixelGraphic& source, double angle) {
  angle = NormalizeAngle(angle);
  // The graphic to read is fixed before SetSize below changes this one.
  auto snapshot = SnapshotIfSame(*this, source);
  TPixelGraphic& from = snapshot ? *snapshot : source;
  const int w = from.Width(), h = from.Height(), n = BitCountNum();
  // EndUpdate runs on both the normal and the exception path.
  BeginUpdate();
  try {
    if (!resize) {
      RotateRect(width_ / 2, height_ / 2, from, 0, 0, w, h, w / 2, h / 2, angle);
    } else if (QuarterTurn(angle)) {
      // Each quarter turn pins source pixel (0, 0) to a target corner: at 90 a w x h source
      // becomes h x w and pixel (x, y) lands at (h - 1 - y, x); at 270 it lands at (y, w - 1 - x).
      switch (static_cast<int>(angle)) {
        case 90:
          SetSize(h, w, n);
          RotateRect(width_ - 1, 0, from, 0, 0, w, h, 0, 0, 90);
          break;
        case 180:
          SetSize(w, h, n);
          RotateRect(width_ - 1, height_ - 1, from, 0, 0, w, h, 0, 0, 180);
          break;
        case 270:
          SetSize(h, w, n);
          RotateRect(0, height_ - 1, from, 0, 0, w, h, 0, 0, 270);
          break;
        default:  // 0 and 360
          SetSize(w, h, n);
          RotateRect(0, 0, from, 0, 0, w, h, 0, 0, 0);
      }
    } else {
      // Box of the w x h rectangle rotated about the origin: w 100, h 50 at 45 degrees spans x
      // -35.4..70.7 and y 0..106.1, so 71 + 36 = 107 by 107.
      double theta = angle * std::numbers::pi / 180, c = std::cos(theta), s = std::sin(theta);
      double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
      for (double cx : {0.0, static_cast<double>(w)})
        for (double cy : {0.0, static_cast<double>(h)}) {
          minX = std::min(minX, cx * c - cy * s), maxX = std::max(maxX, cx * c - cy * s);
          minY = std::min(minY, cx * s + cy * c), maxY = std::max(maxY, cx * s + cy * c);
        }
      auto newW = static_cast<int64_t>(std::ceil(maxX) - std::floor(minX));
      auto newH = static_cast<int64_t>(std::ceil(maxY) - std::floor(minY));
      // Checked before SetSize so an oversized result throws before allocating; SetSize takes int,
      // hence the second check.
      CheckImageSize(newW, newH, BitCount());
      if (newW > INT32_MAX || newH > INT32_MAX)
        throw EPGInvalidSize(
            FormatMessage1(27, std::to_string(newW) + " x " + std::to_string(newH)));
      SetSize(static_cast<int>(newW), static_cast<int>(newH), n);
      RotateRect(width_ / 2, height_ / 2, from, 0, 0, w, h, w / 2, h / 2, angle);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace qv
