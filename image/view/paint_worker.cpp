#include "image/view/paint_worker.h"

#include <sys/stat.h>

#include <vector>

#include <QRunnable>
#include <QThreadPool>

#include "image/core/optimize_palette.h"
#include "image/formats/shrink_on_load.h"

namespace qv {

TFileStamp StampOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return {};
  return {int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec, st.st_size};
}

TReducedPicture DecodeReduced(const std::string& fileName, int index, int width, int height,
                              TStretchMode mode) {
  TReducedPicture picture;
  picture.Mode = mode;
  try {
    auto decoded = std::make_shared<TPixelGraphic>();
    decoded->ReadWarningAction = pgwaIgnore;
    LoadFromFileAtLeast(*decoded, fileName, width, height, index);
    // Stretched here too, so that nothing is left to do once the full image is in.
    auto fitted = std::make_shared<TPixelGraphic>();
    fitted->StretchMode = mode;
    fitted->SetSize(width, height, 3);
    fitted->StretchFrom(*decoded);
    picture.Decoded = std::move(decoded);
    picture.Fitted = std::move(fitted);
  } catch (...) {
    picture = TReducedPicture{};
  }
  return picture;
}

std::shared_future<TReducedPicture> OnWorker(std::function<TReducedPicture()> make) {
  auto promise = std::make_shared<std::promise<TReducedPicture>>();
  std::shared_future<TReducedPicture> future = promise->get_future().share();
  QThreadPool::globalInstance()->start(QRunnable::create([promise, make = std::move(make)] {
    TReducedPicture picture;
    try {
      picture = make();
    } catch (...) {
      picture = TReducedPicture{};
    }
    promise->set_value(std::move(picture));
  }));
  return future;
}

TCreatePaintPGThread::~TCreatePaintPGThread() { Cancel(); }

void TCreatePaintPGThread::Run(TPaintJob job, ResultFn result, ProgressFn progress,
                               bool threaded) {
  job_ = std::move(job);
  result_ = std::move(result);
  progress_ = std::move(progress);
  auto hook = [this](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    Progress(step, max);
    abort = terminate_.load();
  };
  job_.Target->OnProgress = hook;
  if (job_.Intermediate) job_.Intermediate->OnProgress = hook;
  if (threaded)
    thread_ = std::thread([this] { Execute(); });
  else
    Execute();
}

void TCreatePaintPGThread::Cancel() {
  terminate_ = true;
  cancelled_ = true;
  if (thread_.joinable()) thread_.join();
}

// At most one notice per 50-millisecond slot, and none for an unchanged percentage.
void TCreatePaintPGThread::Progress(int32_t step, int32_t max) {
  int percent = max == 0 ? 100 : static_cast<int>(int64_t{step} * 100 / max);
  int64_t slot = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count() / 50;
  if (percent != lastPercent_ && slot != lastSlot_) {
    lastPercent_ = percent;
    lastSlot_ = slot;
    if (progress_) progress_(step_, percent);
  }
}

namespace {

// Maps every palette entry of an 8-bit source once, then copies rows through that table.
bool CopyThroughTable(TPixelGraphic& from, TPixelGraphic& to, const std::atomic<bool>& stop) {
  std::vector<uint8_t> table(256, 0);
  bool colorMap = to.UseColorMap();
  to.SetUseColorMap(false);
  for (int i = 0; i < from.PaletteCount(); ++i)
    table[i] = static_cast<uint8_t>(to.NearestIndex(from.PaletteEntry(i)));
  to.SetUseColorMap(colorMap);
  for (int y = 0; y < to.Height(); ++y) {
    const uint8_t* src = from.ScanLine(y);
    uint8_t* dst = to.ScanLine(y);
    for (int x = 0; x < to.Width(); ++x) dst[x] = table[src[x]];
    if (to.Progress(y, to.Height() - 1) || stop) return false;
  }
  return true;
}

// Whether `reduced` is the shown image decoded at 1/2, 1/4 or 1/8 scale.
bool IsReducedFrom(const TPixelGraphic& reduced, const TPixelGraphic& s) {
  for (int d : {2, 4, 8})
    if (reduced.Width() == (s.Width() + d - 1) / d && reduced.Height() == (s.Height() + d - 1) / d)
      return true;
  return false;
}

// A decode of the source file no smaller than the target, when it matches the shown image.
bool UsableReduction(const TPixelGraphic* d, const TPixelGraphic& target, const TPixelGraphic& s) {
  return d && d->Width() >= target.Width() && d->Height() >= target.Height() &&
         IsReducedFrom(*d, s);
}

TReducedPicture ReducedDecode(const TPaintJob& job, const TPixelGraphic& target) {
  if (StampOf(job.SourceFile) != job.SourceStamp) return {};  // changed since it was read
  TReducedPicture picture;
  if (job.Prefetched.valid()) picture = job.Prefetched.get();
  // Made for a smaller view, or not made: decoded here at the size wanted now.
  if (!UsableReduction(picture.Decoded.get(), target, *job.Source)) {
    picture = TReducedPicture{};
    picture.Decoded = std::make_shared<TPixelGraphic>();
    picture.Decoded->ReadWarningAction = pgwaIgnore;
    LoadFromFileAtLeast(*picture.Decoded, job.SourceFile, target.Width(), target.Height(),
                        job.SourceIndex);
    if (!UsableReduction(picture.Decoded.get(), target, *job.Source)) return {};
  }
  const TPixelGraphic* f = picture.Fitted.get();
  if (!f || f->Width() != target.Width() || f->Height() != target.Height() ||
      picture.Mode != target.StretchMode)
    picture.Fitted.reset();  // made for another size or mode
  return picture;
}

}  // namespace

void TCreatePaintPGThread::Execute() {
  // A failure inside a phase delivers nothing but must never take the program down.
  std::unique_ptr<TPixelGraphic> target = std::move(job_.Target);
  std::unique_ptr<TPixelGraphic> intermediate = std::move(job_.Intermediate);
  bool ok = true;
  try {
    lastPercent_ = 0;
    step_ = 1;
    TPixelGraphic& source = *job_.Source;
    TPixelGraphic* from = &source;
    bool whole = job_.SrcLeft == 0 && job_.SrcTop == 0 && job_.SrcWidth == source.Width() &&
                 job_.SrcHeight == source.Height();
    TReducedPicture reduced;
    if (!terminate_ && whole && !job_.SourceFile.empty()) {
      try {
        reduced = ReducedDecode(job_, *target);
      } catch (...) {
        reduced = TReducedPicture{};  // fall back to the shown image
      }
      // Already of the target's size, the fitted picture is copied, not stretched again.
      if (reduced.Fitted)
        from = reduced.Fitted.get();
      else if (reduced.Decoded)
        from = reduced.Decoded.get();
    }
    if (!terminate_ && intermediate) {
      intermediate->StretchRect(0, 0, intermediate->Width(), intermediate->Height(), source,
                                job_.SrcLeft, job_.SrcTop, job_.SrcWidth, job_.SrcHeight);
      from = intermediate.get();
      whole = true;
      ++step_;
    }
    if (!terminate_ && job_.OptimisePalette) {
      OptimizePalette(*target, *from, 252, true);
      ++step_;
    }
    if (!terminate_) {
      if (job_.OptimisePalette && from->BitCountNum() == 2 && whole &&
          from->Width() == target->Width() && from->Height() == target->Height()) {
        ok = CopyThroughTable(*from, *target, terminate_);
      } else if (whole) {
        target->StretchFrom(*from);
      } else {
        target->StretchRect(0, 0, target->Width(), target->Height(), *from, job_.SrcLeft,
                            job_.SrcTop, job_.SrcWidth, job_.SrcHeight);
      }
      ++step_;
    }
  } catch (...) {
    ok = false;
  }
  if (terminate_) return;  // a cancelled job delivers nothing; the unique_ptrs free the target
  target->OnProgress = nullptr;
  if (result_) result_(ok ? std::move(target) : nullptr);
}

}  // namespace qv
