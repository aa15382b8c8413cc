// Unscaled and scaled copies between graphics. Weights are integers, so a stretch gives the
// same bits on every machine; the per-row division of the weighted sums is part of the result.
#include <algorithm>
#include <cstring>
#include <memory>

#include "image/core/pixel_access.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stretch_tables.h"

namespace qv {

namespace {

// The scaled copy of one target rectangle. A source row is first resampled across (the sum
// of its weighted columns divided by the horizontal divisor), then the rows are combined.
class TStretcher {
 public:
  // Collects the span srcX0_..srcX1_ of source columns that any valid column tap reads, so each
  // source row is fetched only over that span. When no column tap is valid, srcX1_ stays -1 and
  // Run writes nothing. The cache slots and totals_ hold B,G,R for each of the n_ target columns.
  TStretcher(TPixelGraphic& target, TPixelGraphic& source, TStretchAxis cols, int x0,
             TStretchAxis rows, int y0)
      : target_(target),
        src_(source),
        cols_(std::move(cols)),
        rows_(std::move(rows)),
        x0_(x0),
        y0_(y0),
        n_(cols_.taps.size()),
        divH_(cols_.divisor),
        divV_(rows_.divisor) {
    srcX0_ = INT32_MAX;
    srcX1_ = -1;
    for (const auto& t : cols_.taps)
      if (t.Valid()) srcX0_ = std::min(srcX0_, t.first), srcX1_ = std::max(srcX1_, t.last);
    totals_.resize(3 * n_);
    for (auto& slot : cache_) slot.data.resize(3 * n_);
  }

  // Each target row is begun on the writer even when its tap is invalid, but such rows report no
  // progress. A true result from Progress stops the loop. ProgressEnd runs on both normal and
  // exceptional exit, so it pairs with ProgressStart.
  void Run() {
    TColorWriter writer(target_);
    target_.ProgressStart();
    try {
      int last = y0_ + static_cast<int>(rows_.taps.size()) - 1;
      for (int y = y0_; y <= last; ++y) {
        writer.BeginRow(y);
        const TStretchTap& rt = rows_.taps[static_cast<size_t>(y - y0_)];
        if (!rt.Valid()) continue;
        if (srcX1_ >= 0) WriteRow(writer, Combine(rt));
        if (target_.Progress(y - y0_, last - y0_)) break;
      }
    } catch (...) {
      target_.ProgressEnd();
      throw;
    }
    target_.ProgressEnd();
  }

 private:
  struct TRowSlot {
    int row = -1;
    std::vector<uint8_t> data;
  };

  // Resampled source row, from a two-row cache: consecutive target rows share at most the
  // rows at their common edge.
  const uint8_t* Resampled(int row) {
    // On a miss, the slot other than the one last returned is refilled. So when Combine fetches
    // row 4 and then row 5, row 4's pointer stays valid while row 5 is resampled into the other
    // slot.
    for (int i = 0; i < 2; ++i)
      if (cache_[i].row == row) {
        recent_ = i;
        return cache_[i].data.data();
      }
    recent_ ^= 1;
    TRowSlot& slot = cache_[recent_];
    slot.row = row;
    // The returned bytes are indexed from srcX0_, as the offset t.first - srcX0_ in ResampleRow
    // expects.
    ResampleRow(src_.RowBGR(row, srcX0_, srcX1_, scratch_), slot.data.data());
    return slot.data.data();
  }

  // Invalid columns leave their output bytes untouched, and WriteRow skips them. Interior columns
  // are summed once and then multiplied by middle. Example, Cover from 5 columns to 2 (divisor 5,
  // middle 2): column 0 takes source 0 with weight 2, source 1 with weight 2 and source 2 with
  // weight 1. Values 10, 20, 30 give 20 + 40 + 30 = 90, and 90 / 5 = 18.
  void ResampleRow(const uint8_t* in, uint8_t* out) const {
    const int64_t div = cols_.divisor, middle = cols_.middle;
    const TExactDivider& divide = divH_;
    for (size_t c = 0; c < n_; ++c) {
      const TStretchTap& t = cols_.taps[c];
      if (!t.Valid()) continue;
      const uint8_t* p = in + 3 * static_cast<size_t>(t.first - srcX0_);
      uint8_t* o = out + 3 * c;
      // A single tap whose weight equals the divisor is a plain copy. Every Nearest and OneToOne
      // tap takes this path, since both have weight 1 and divisor 1.
      if (t.first == t.last && t.firstWeight == div) {
        o[0] = p[0], o[1] = p[1], o[2] = p[2];
        continue;
      }
      int64_t s0 = t.firstWeight * p[0], s1 = t.firstWeight * p[1], s2 = t.firstWeight * p[2];
      if (t.last > t.first) {
        int64_t m0 = 0, m1 = 0, m2 = 0;
        const uint8_t* q = p + 3;
        for (int j = t.first + 1; j < t.last; ++j, q += 3) m0 += q[0], m1 += q[1], m2 += q[2];
        s0 += middle * m0 + t.lastWeight * q[0];
        s1 += middle * m1 + t.lastWeight * q[1];
        s2 += middle * m2 + t.lastWeight * q[2];
      }
      o[0] = static_cast<uint8_t>(divide(static_cast<uint64_t>(s0)));
      o[1] = static_cast<uint8_t>(divide(static_cast<uint64_t>(s1)));
      o[2] = static_cast<uint8_t>(divide(static_cast<uint64_t>(s2)));
    }
  }

  // Blue, green, red of every target column of the row.
  const uint8_t* Combine(const TStretchTap& rt) {
    // A single full-weight row returns the cached resampled row itself, without copying.
    if (rt.first == rt.last && rt.firstWeight == rows_.divisor) return Resampled(rt.first);
    combined_.resize(3 * n_);
    if (rt.last == rt.first + 1) {  // two rows: the common case of interpolation
      const uint8_t* a = Resampled(rt.first);
      const uint8_t* b = Resampled(rt.last);
      const uint64_t wa = static_cast<uint64_t>(rt.firstWeight),
                     wb = static_cast<uint64_t>(rt.lastWeight);
      for (size_t k = 0; k < 3 * n_; ++k)
        combined_[k] = static_cast<uint8_t>(divV_(wa * a[k] + wb * b[k]));
      return combined_.data();
    }
    // Taps over three or more rows accumulate in 64 bits with the same weighting as ResampleRow.
    // Each fetched row is consumed before the next Resampled call can evict it.
    std::fill(totals_.begin(), totals_.end(), 0);
    for (int i = rt.first; i <= rt.last; ++i) {
      int64_t w = i == rt.first ? rt.firstWeight : i == rt.last ? rt.lastWeight : rows_.middle;
      const uint8_t* h = Resampled(i);
      for (size_t k = 0; k < 3 * n_; ++k) totals_[k] += w * h[k];
    }
    for (size_t k = 0; k < 3 * n_; ++k)
      combined_[k] = static_cast<uint8_t>(divV_(static_cast<uint64_t>(totals_[k])));
    return combined_.data();
  }

  // Columns go right to left when the writer reports Reversed(). The row bytes are B,G,R, so Put
  // receives them in reverse order as red, green, blue.
  void WriteRow(TColorWriter& writer, const uint8_t* bgr) {
    bool reversed = writer.Reversed();
    for (size_t i = 0; i < n_; ++i) {
      size_t c = reversed ? n_ - 1 - i : i;
      if (!cols_.taps[c].Valid()) continue;
      const uint8_t* p = bgr + 3 * c;
      writer.Put(x0_ + static_cast<int>(c), p[2], p[1], p[0]);
    }
  }

  TPixelGraphic& target_;
  TSourcePixels src_;
  TStretchAxis cols_, rows_;
  int x0_, y0_;
  size_t n_;
  int32_t srcX0_, srcX1_;
  TExactDivider divH_, divV_;
  // cache_ holds two resampled source rows; recent_ is the index of the slot last returned.
  TRowSlot cache_[2];
  int recent_ = 0;
  // scratch_ is the buffer handed to RowBGR; combined_ holds a row mixed from several source rows.
  std::vector<uint8_t> scratch_, combined_;
  std::vector<int64_t> totals_;
};

}  // namespace

// Maps the whole source onto the whole target; equal sizes become a plain copy through
// StretchRect.
void TPixelGraphic::StretchFrom(TPixelGraphic& source) {
  StretchRect(0, 0, Width(), Height(), source, 0, 0, source.Width(), source.Height());
}

void TPixelGraphic::CopyRect(int dstX, int dstY, int dstW, int dstH, TPixelGraphic& source,
                             int srcLeft, int srcTop) {
  Flush();
  if (dstW <= 0 || dstH <= 0 || !HasPixels(*this) || !HasPixels(source)) return;
  // When SnapshotIfSame returns a graphic, pixels are read from it instead of source.
  auto snapshot = SnapshotIfSame(*this, source);
  TSourcePixels src(snapshot ? *snapshot : source);
  // Shifts and bounds are 64-bit, so sums such as dstX + dstW cannot overflow int. Columns are
  // clipped to the target and, after shifting, to source columns 0..src.Width()-1. Example: dstX =
  // -3 and srcLeft = 2 give shiftX = 5 and x0 = max(-3, 0, -5) = 0, which reads source column 5.
  // Rows are clipped only to the target; out-of-range source rows are skipped in the loop.
  const int64_t shiftX = int64_t{srcLeft} - dstX, shiftY = int64_t{srcTop} - dstY;
  const int64_t y0 = std::max<int64_t>(dstY, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{dstY} + dstH - 1, height_ - 1);
  const int64_t x0 = std::max<int64_t>({dstX, 0, -shiftX});
  const int64_t x1 =
      std::min<int64_t>({int64_t{dstX} + dstW - 1, width_ - 1, src.Width() - 1 - shiftX});
  // An empty column span still calls Changed, but starts no progress.
  if (x0 > x1) {
    Changed();
    return;
  }
  {
    TColorWriter writer(*this);
    // When both sides are true colour, spans are moved straight into ScanLine without the writer.
    // Otherwise each colour goes through Put, in reversed column order when the writer asks for
    // it.
    const bool direct = writer.TrueColor() && src.TrueColor();
    std::vector<uint8_t> scratch;
    ProgressStart();
    try {
      for (int64_t y = y0; y <= y1; ++y) {
        int64_t sy = y + shiftY;
        // On the writer path, every target row in y0..y1 is begun, including rows with no source
        // row; those rows report no progress.
        if (!direct) writer.BeginRow(static_cast<int>(y));
        if (sy < 0 || sy >= src.Height()) continue;
        const uint8_t* in = src.RowBGR(static_cast<int>(sy), static_cast<int>(x0 + shiftX),
                                       static_cast<int>(x1 + shiftX), scratch);
        if (direct) {
          // Whole spans move at once; these rows report no progress.
          std::memmove(ScanLine(static_cast<int>(y)) + 3 * x0, in,
                       3 * static_cast<size_t>(x1 - x0 + 1));
          continue;
        }
        bool reversed = writer.Reversed();
        for (int64_t i = 0; i <= x1 - x0; ++i) {
          int64_t x = reversed ? x1 - i : x0 + i;
          const uint8_t* p = in + 3 * (x - x0);
          writer.Put(static_cast<int>(x), p[2], p[1], p[0]);
        }
        if (Progress(static_cast<int32_t>(y - y0), static_cast<int32_t>(y1 - y0))) break;
      }
    } catch (...) {
      ProgressEnd();
      throw;
    }
    ProgressEnd();
  }
  Changed();
}

void TPixelGraphic::StretchRect(int dstX, int dstY, int dstW, int dstH, TPixelGraphic& source,
                                int srcLeft, int srcTop, int srcW, int srcH) {
  // Any empty size returns before Flush. Equal sizes go to CopyRect, which needs no tables.
  if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return;
  if (dstW == srcW && dstH == srcH) {
    CopyRect(dstX, dstY, dstW, dstH, source, srcLeft, srcTop);
    return;
  }
  Flush();
  if (!HasPixels(*this) || !HasPixels(source)) return;
  auto snapshot = SnapshotIfSame(*this, source);
  TPixelGraphic& from = snapshot ? *snapshot : source;
  const int x0 = std::max(dstX, 0);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{dstX} + dstW - 1, width_ - 1));
  const int y0 = std::max(dstY, 0);
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{dstY} + dstH - 1, height_ - 1));
  // Each direction chooses its own method. For example, 100x50 to 200x50 under smPrecise
  // interpolates columns and maps rows one to one. Taps that read outside from's width or height
  // are invalid, and those target pixels stay unwritten.
  auto cols = BuildStretchAxis(ChooseStretchMethod(StretchMode, srcW, dstW), srcLeft, srcW, dstX,
                               dstW, x0, x1, from.Width());
  auto rows = BuildStretchAxis(ChooseStretchMethod(StretchMode, srcH, dstH), srcTop, srcH, dstY,
                               dstH, y0, y1, from.Height());
  TStretcher(*this, from, std::move(cols), x0, std::move(rows), y0).Run();
  Changed();
}

}  // namespace qv
