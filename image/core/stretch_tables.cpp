/*
 * Builds, for each clipped target position in one direction, the source range and the integer
 * weights that feed it. ChooseStretchMethod picks a method per direction. BuildStretchAxis then
 * sets the divisor and middle weight and asks TAxisBuilder for one tap per target offset. A valid
 * tap's weights, counting middle once for each interior position, add up to the axis divisor, so
 * dividing by it gives a weighted mean.
 */
#include "image/core/stretch_tables.h"

namespace qv {

// Equal lengths map one to one in every mode. Any mode other than smFast and smMedium takes the
// last branch.
TStretchMethod ChooseStretchMethod(TStretchMode mode, int64_t sourceLength, int64_t targetLength) {
  if (sourceLength == targetLength) return TStretchMethod::OneToOne;
  bool shrinking = targetLength < sourceLength;
  switch (mode) {
    case smFast:
      return TStretchMethod::Nearest;
    case smMedium:
      return shrinking ? TStretchMethod::Interpolate : TStretchMethod::Cover;
    default:
      return shrinking ? TStretchMethod::Cover : TStretchMethod::Interpolate;
  }
}

namespace {

// Every product stays below 2^63: lengths are below 2^31 and k below the target length.
class TAxisBuilder {
 public:
  TAxisBuilder(int64_t sourceStart, int64_t b, int64_t f, int sourceSize)
      : c_(sourceStart), b_(b), f_(f), size_(sourceSize) {}

  // Takes source c + floor(b k / f). For 3 pixels onto 6, k = 5 gives offset 15 / 6 = 2.
  TStretchTap Nearest(int64_t k) const { return Single(c_ + (b_ * k) / f_, 1); }
  TStretchTap OneToOne(int64_t k) const { return Single(c_ + k, 1); }

  // Linear interpolation between the two source pixels around the target pixel's centre,
  // in units of 1 / 2f.
  TStretchTap Interpolate(int64_t k) const {
    // m / 2f is the target pixel's centre in source pixels; subtracting or adding f (half a source
    // pixel) finds the source centres on either side. For 2 pixels onto 4 with k = 1: m = 6, dOff
    // = 0, eOff = 1, and the weights are 6 and 2 out of 8.
    const int64_t m = b_ * (2 * k + 1);
    const int64_t twoF = 2 * f_;
    int64_t dOff = (m - f_) / twoF, eOff = (m + f_) / twoF;  // truncating towards zero
    int64_t d = c_ + dOff, e = c_ + eOff;
    bool valid = Inside(d) && Inside(e);
    // Only when enlarging, a pair straddling the first or last source pixel is clamped onto that
    // pixel. For 2 onto 4 with k = 3: d = 1 and e = 2, e clamps to 1, giving a single tap of
    // weight 8.
    if (!valid && f_ > b_ && ((d < 0 && e >= 0) || (d < size_ && e >= size_))) {
      d = Clamp(d);
      e = Clamp(e);
      valid = true;
    }
    if (!valid) return {};
    // When the centre falls on D, E weighs nothing.
    if (f_ + twoF * dOff == m || d == e) return Single(d, twoF);
    return Pair(d, e, twoF - ((m - f_) - twoF * dOff), (m + f_) - twoF * eOff);
  }

  // Area coverage: each target pixel covers b / f source pixels, in units of 1 / b; the
  // pixels between the two partly covered ends weigh f each.
  TStretchTap Cover(int64_t k) const {
    // Edges are in units of 1/f source pixel. eOff steps back when the high edge lands exactly on
    // a pixel boundary. Cover never clamps.
    const int64_t lowEdge = b_ * k, highEdge = b_ * (k + 1);
    int64_t dOff = lowEdge / f_;
    int64_t eOff = highEdge / f_ - (highEdge % f_ == 0 ? 1 : 0);
    int64_t d = c_ + dOff, e = c_ + eOff;
    if (!Inside(d) || !Inside(e)) return {};
    if (d == e) return Single(d, b_);
    return Pair(d, e, f_ - lowEdge % f_, highEdge - f_ * eOff);
  }

 private:
  bool Inside(int64_t v) const { return v >= 0 && v < size_; }
  int64_t Clamp(int64_t v) const { return v < 0 ? 0 : v >= size_ ? size_ - 1 : v; }
  TStretchTap Single(int64_t v, int64_t w) const {
    if (!Inside(v)) return {};
    return Pair(v, v, w, 0);
  }
  static TStretchTap Pair(int64_t d, int64_t e, int64_t wd, int64_t we) {
    TStretchTap t;
    t.first = static_cast<int32_t>(d);
    t.last = static_cast<int32_t>(e);
    t.firstWeight = wd;
    t.lastWeight = we;
    return t;
  }

  int64_t c_, b_, f_;
  int size_;
};

}  // namespace

TStretchAxis BuildStretchAxis(TStretchMethod method, int64_t sourceStart, int64_t sourceLength,
                              int64_t targetStart, int64_t targetLength, int lo, int hi,
                              int sourceSize) {
  TStretchAxis a;
  const int64_t b = sourceLength, f = targetLength;
  // middle = f is the weight Cover gives the pixels between the two ends.
  a.middle = f;
  a.divisor = method == TStretchMethod::Interpolate ? 2 * f
              : method == TStretchMethod::Cover     ? b
                                                    : 1;
  TAxisBuilder builder(sourceStart, b, f, sourceSize);
  if (hi >= lo) a.taps.reserve(static_cast<size_t>(hi - lo) + 1);
  // An empty range (hi < lo) yields no taps.
  for (int64_t t = lo; t <= hi; ++t) {
    int64_t k = t - targetStart;
    switch (method) {
      case TStretchMethod::OneToOne:
        a.taps.push_back(builder.OneToOne(k));
        break;
      case TStretchMethod::Nearest:
        a.taps.push_back(builder.Nearest(k));
        break;
      case TStretchMethod::Interpolate:
        a.taps.push_back(builder.Interpolate(k));
        break;
      case TStretchMethod::Cover:
        a.taps.push_back(builder.Cover(k));
        break;
    }
  }
  return a;
}

}  // namespace qv
