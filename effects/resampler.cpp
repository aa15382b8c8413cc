/*
 * Scales a 24-bit bitmap in two separable passes. Contributor lists for the target columns drive a
 * horizontal pass that writes every source row, at target width, into a padded intermediate
 * buffer. Lists for the target rows then drive a vertical pass that blends whole intermediate rows
 * into the target. Both passes run their rows in blocks over the cores and report progress between
 * blocks, in units totalling 2*tw + 2*th + sh: tw for the column lists, sh for the horizontal
 * rows, th for the row lists, tw for the vertical pass and th at the end.
 */
#include "effects/resampler.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "effects/contributors.h"
#include "effects/large_buffer.h"
#include "effects/parallel_rows.h"
#include "effects/resample_passes.h"
#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Counts the units of work and reports every 30th to the owner, always from the calling
// thread, so a view control never hears from a worker.
class TProgressCounter {
 public:
  // The maximum is clamped to int32 because the event takes 32-bit positions; larger counts still
  // advance but never report past the clamped maximum.
  TProgressCounter(const TResampleProgress* owner, int64_t max)
      : owner_(owner),
        max_(static_cast<int32_t>(std::min<int64_t>(max, std::numeric_limits<int32_t>::max()))) {}

  void Advance(int64_t units) {
    int64_t next = counter_ + units;
    if (owner_ && owner_->OnProgress) {
      // Reports each multiple of 30 that is passed: from 25, advancing by 40 reports 30 and 60,
      // while a step that stays short of the next multiple reports nothing.
      for (int64_t step = (counter_ / 30 + 1) * 30; step <= next; step += 30) {
        bool abort = false;  // not consulted: the work always completes
        owner_->OnProgress(nullptr, static_cast<int32_t>(std::min<int64_t>(step, max_)), max_,
                           abort);
      }
    }
    counter_ = next;
  }

 private:
  const TResampleProgress* owner_;
  int32_t max_;
  int64_t counter_ = 0;
};

// Ends the progress report on every path, also when the source is refused.
struct TProgressScope {
  const TResampleProgress* owner;
  explicit TProgressScope(const TResampleProgress* o) : owner(o) {
    if (owner && owner->OnProgressStart) owner->OnProgressStart(nullptr);
  }
  ~TProgressScope() {
    if (owner && owner->OnProgressEnd) owner->OnProgressEnd(nullptr);
  }
};

// Blocks of rows between two progress reports; each block is split over the cores.
template <typename Body>
void InBlocks(int rows, Body body, const std::function<void(int)>& done) {
  // At least 64 rows per block, otherwise a sixteenth of the rows: 1000 rows give blocks of 64,
  // 3200 rows give blocks of 200.
  int block = std::max(64, rows / 16);
  for (int begin = 0; begin < rows; begin += block) {
    int end = std::min(rows, begin + block);
    // ParallelRows hands out indices relative to the block; they are shifted back to absolute rows
    // here.
    ParallelRows(end - begin, 16, [&](int b, int e) { body(begin + b, begin + e); });
    done(end - begin);
  }
}

void HorizontalPass(const TBitmapView& source, const TContributorLists& columns,
                    const TLargeBuffer& mid, size_t midStride, TProgressCounter& progress) {
  int sw = source.Width();
  TPaddedContributors padded = PadContributors(columns);
  InBlocks(
      source.Height(),
      [&](int begin, int end) {
        std::vector<float> scratch(16 * static_cast<size_t>(sw));
        int y = begin;
        for (; y + 4 <= end; y += 4) {
          const uint8_t* in[4];
          uint8_t* out[4];
          for (int r = 0; r < 4; ++r) {
            in[r] = source.Row(y + r);
            out[r] = mid.Data() + (y + r) * midStride;
          }
          // On false, y is not advanced, so these four rows and all that follow in the chunk go
          // through the one-row path below.
          if (!ResampleFourRowsHorizontal(in, sw, padded, scratch.data(), out)) break;
        }
        for (; y < end; ++y)
          ResampleRowHorizontal(source.Row(y), sw, columns, scratch.data(),
                                mid.Data() + y * midStride);
      },
      [&](int rows) { progress.Advance(rows); });
}

void VerticalPass(const TLargeBuffer& mid, size_t midStride, const TBitmapView& target,
                  const TContributorLists& rowLists, TProgressCounter& progress) {
  int th = target.Height(), tw = target.Width();
  int64_t columnsReported = 0;
  int rowsDone = 0;
  InBlocks(
      th,
      [&](int begin, int end) {
        // Sized to the longest contributor list so that any target row fits; each chunk gets its
        // own copies.
        std::vector<const uint8_t*> rows(rowLists.MaxSize());
        std::vector<float> weights(rowLists.MaxSize());
        for (int j = begin; j < end; ++j) {
          const TContributor* c = rowLists.Begin(j);
          int n = rowLists.Size(j);
          for (int k = 0; k < n; ++k) {
            rows[k] = mid.Data() + c[k].Pixel * midStride;
            weights[k] = c[k].Weight;
          }
          // Only 3 * tw bytes are blended, so the spare stride byte is left out.
          ResampleRowVertical(rows.data(), weights.data(), n, 3 * tw, target.Row(j));
        }
      },
      [&](int rows) {
        // The work is counted per target column; report the share of rows finished.
        rowsDone += rows;
        // With tw 300 and th 1000, the first 64-row block reports 19 columns, and the last block
        // brings the total to exactly tw.
        int64_t columns = static_cast<int64_t>(tw) * rowsDone / th;
        progress.Advance(columns - columnsReported);
        columnsReported = columns;
      });
}

}  // namespace

void Resample(const TBitmapView& source, const TBitmapView& target, TFilterProc filter, float width,
              const TResampleProgress* owner) {
  TProgressScope scope(owner);
  if (source.Width() < 1 || source.Height() < 1)
    throw std::runtime_error("Source bitmap too small");
  int sw = source.Width(), sh = source.Height();
  int tw = target.Width(), th = target.Height();
  // An empty target gets only the start and end events.
  if (tw <= 0 || th <= 0) return;
  TProgressCounter progress(owner, 2 * int64_t{tw} + 2 * int64_t{th} + sh);

  TContributorLists columns = BuildContributors(tw, sw, filter, width);
  progress.Advance(tw);
  size_t midStride = 3 * static_cast<size_t>(tw) + 1;  // one spare byte for 4-byte stores
  // Holds sh rows at target width and must live until the vertical pass has read it.
  TLargeBuffer mid(midStride * sh);
  HorizontalPass(source, columns, mid, midStride, progress);

  TContributorLists rowLists = BuildContributors(th, sh, filter, width);
  progress.Advance(th);
  VerticalPass(mid, midStride, target, rowLists, progress);
  // The last th units bring the counter to exactly the total it was given.
  progress.Advance(th);
}

void Resample(TPixelGraphic& source, TPixelGraphic& target, const TResampleFilter& filter,
              const TResampleProgress* owner) {
  TBitmapView from(source);
  TBitmapView to(target);
  Resample(from, to, filter.Filter, filter.Width, owner);
  target.Changed();
}

}  // namespace qv
