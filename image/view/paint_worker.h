// TCreatePaintPGThread: builds the view's display copy (reduced colours and/or a smooth stretch)
// on a worker thread, or directly when the view runs without threads.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "image/core/pixel_graphic.h"

namespace qv {

// Modification time and size of a file, to tell whether it changed since it was read.
struct TFileStamp {
  int64_t ModifiedNs = 0;
  int64_t Size = -1;
  bool operator==(const TFileStamp&) const = default;
};
TFileStamp StampOf(const std::string& fileName);

// A file decoded at a reduced scale, and that decode stretched to the size the view shows.
struct TReducedPicture {
  std::shared_ptr<TPixelGraphic> Decoded;
  std::shared_ptr<TPixelGraphic> Fitted;  // null when not made
  TStretchMode Mode = smFast;             // how Fitted was stretched
};

// Decodes `fileName` at a reduced scale no smaller than width x height and stretches it to
// exactly that size; Decoded is null when the file cannot be read.
TReducedPicture DecodeReduced(const std::string& fileName, int index, int width, int height,
                              TStretchMode mode);
// Runs `make` on the shared worker pool. Unlike std::async, dropping the future never waits
// for the work, so a picture no longer wanted costs the GUI thread nothing.
std::shared_future<TReducedPicture> OnWorker(std::function<TReducedPicture()> make);

struct TPaintJob {
  TPixelGraphic* Source = nullptr;  // the shown image, not owned; untouched while the job runs
  std::unique_ptr<TPixelGraphic> Target;
  // A 24-bit image of the target's size to render into first; null: render from Source.
  std::unique_ptr<TPixelGraphic> Intermediate;
  bool OptimisePalette = false;
  // When set, the file Source was loaded from, unchanged since: a reduced decode of it may stand
  // in for Source (JPEG decodes at 1/2, 1/4 or 1/8 scale far faster than in full).
  std::string SourceFile;
  int SourceIndex = 0;
  TFileStamp SourceStamp;
  // A reduced decode of SourceFile already under way (started while the image itself loaded).
  std::shared_future<TReducedPicture> Prefetched;
  // Part of Source that the target shows (the whole image unless the view is zoomed far in).
  int SrcLeft = 0, SrcTop = 0, SrcWidth = 0, SrcHeight = 0;
};

class TCreatePaintPGThread {
 public:
  // Receives the finished target, or null when the job failed; never called after a cancel.
  using ResultFn = std::function<void(std::unique_ptr<TPixelGraphic>)>;
  using ProgressFn = std::function<void(int step, int percent)>;

  // An idle worker that has already ended and was never cancelled.
  TCreatePaintPGThread() = default;
  ~TCreatePaintPGThread();
  TCreatePaintPGThread(const TCreatePaintPGThread&) = delete;
  TCreatePaintPGThread& operator=(const TCreatePaintPGThread&) = delete;

  // Runs the job on a new thread, or here and now when threaded is false.
  void Run(TPaintJob job, ResultFn result, ProgressFn progress, bool threaded);
  // Sets the terminate flag and waits until the job has ended.
  void Cancel();
  bool Cancelled() const { return cancelled_; }

 private:
  void Execute();
  void Progress(int32_t step, int32_t max);

  TPaintJob job_;
  ResultFn result_;
  ProgressFn progress_;
  std::thread thread_;
  std::atomic<bool> terminate_{false};
  bool cancelled_ = false;
  int step_ = 1;
  int lastPercent_ = 0;
  int64_t lastSlot_ = 0;
};

}  // namespace qv
