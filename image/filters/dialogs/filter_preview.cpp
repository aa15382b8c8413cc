/*
 * Runs the live preview. Start scales the image or selection down into a 24-bit source on the
 * source worker, and the result callback stores that source and calls Changed. Changed cancels any
 * running filter job and restarts the single-shot rest timer. When the timer fires, Compute posts
 * a job that applies a freshly configured copy of the dialog's filter to the shared source and
 * gives the result to the view. Jobs abort through OnProgress when cancelled and then return null,
 * so their results are dropped.
 */
#include "image/filters/dialogs/filter_preview.h"

#include <QCoreApplication>
#include <QThread>
#include <cmath>

#include "image/core/pixel_graphic.h"
#include "image/filters/apply_filter.h"
#include "image/filters/dialogs/filter_dialog.h"
#include "image/filters/pg_filter.h"
#include "image/view/pg_image.h"

namespace qv {

TFilterPreview::TFilterPreview(TFilterDialog& dialog, TPGImage& view, QObject* parent)
    : QObject(parent), dialog_(dialog), view_(view) {
  // Single-shot, and restarted by each Changed, so a burst of changes less than 25 ms apart fires
  // once.
  rest_.setSingleShot(true);
  rest_.setInterval(kPreviewRestMs);
  connect(&rest_, &QTimer::timeout, this, &TFilterPreview::Compute);
}

TFilterPreview::~TFilterPreview() {
  rest_.stop();
  filters_.CancelAll();
  sources_.CancelAll();
  // Members end in reverse order: the filter thread first, then the source thread.
}

QSize TFilterPreview::SourceSize(int w, int h, int cw, int ch) {
  // An empty or negative size gives 0 x 0; the source job then returns an empty graphic.
  if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return {0, 0};
  // Images that already fit are not enlarged.
  if (w <= cw && h <= ch) return {w, h};
  // The wider ratio pins the width. For example, 400 x 200 into 140 x 140 gives 140 x 70, and 100
  // x 300 gives 47 x 140. max(1, …) keeps thin images, such as 1000 x 1, at least 1 pixel high.
  if (static_cast<double>(w) / h > static_cast<double>(cw) / ch)
    return {cw, std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(h) * cw / w)))};
  return {std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(w) * ch / h))), ch};
}

void TFilterPreview::Start(TPixelGraphic& image, const QRect& rect, QSize area) {
  QRect part = rect.isEmpty() ? QRect(0, 0, image.Width(), image.Height()) : rect;
  QSize size = SourceSize(part.width(), part.height(), area.width(), area.height());
  // Pending canvas drawing lands here, on the image's own thread, before the worker reads.
  image.Flush();
  // Captured by pointer; the header requires the image to stay alive while the dialog is open.
  TPixelGraphic* from = &image;
  sources_.Post(
      [from, part, size](const std::atomic<bool>& cancel) -> std::unique_ptr<TPixelGraphic> {
        auto source = std::make_unique<TPixelGraphic>();
        source->SetSize(size.width(), size.height(), 3);
        if (size.isEmpty()) return source;
        source->StretchMode = smMedium;
        // The cancel flag is captured by reference, and OnProgress is cleared before the job
        // returns.
        source->OnProgress = [&cancel](TPixelGraphic*, int32_t, int32_t, bool& abort) {
          if (cancel.load()) abort = true;
        };
        source->StretchRect(0, 0, size.width(), size.height(), *from, part.left(), part.top(),
                            part.width(), part.height());
        source->OnProgress = nullptr;
        // A cancelled job returns null, and the callback below ignores it.
        return cancel.load() ? nullptr : std::move(source);
      },
      [this](std::unique_ptr<TPixelGraphic> source) {
        if (!source) return;
        source_ = std::move(source);
        // The first filter run goes through the rest timer like any later change.
        Changed();
      });
}

void TFilterPreview::Changed() {
  // Cancelling first means a result computed with older settings never reaches the view.
  filters_.CancelAll();
  rest_.start();
}

void TFilterPreview::Compute() {
  // If the timer fires before the source is ready, nothing happens; the source callback calls
  // Changed again.
  if (!source_) return;
  std::shared_ptr<TPGFilter> filter = dialog_.ConfiguredFilter();
  // Shared pointers keep the filter and source alive for the job even if source_ is replaced
  // meanwhile.
  std::shared_ptr<TPixelGraphic> source = source_;
  filters_.Post(
      [filter, source](const std::atomic<bool>& cancel) -> std::unique_ptr<TPixelGraphic> {
        auto result = std::make_unique<TPixelGraphic>();
        result->SetSize(0, 0, 3);
        result->OnProgress = [&cancel](TPixelGraphic*, int32_t, int32_t, bool& abort) {
          if (cancel.load()) abort = true;
        };
        ApplyFilter(*result, *filter, *source);
        result->OnProgress = nullptr;
        return cancel.load() ? nullptr : std::move(result);
      },
      [this](std::unique_ptr<TPixelGraphic> result) {
        // A null result means the job was cancelled, so the view keeps its last image.
        if (result) view_.AdoptPixelGraphic(std::move(result));
      });
}

void TFilterPreview::WaitIdle() {
  while (rest_.isActive() || !sources_.Idle() || !filters_.Idle()) {
    // Processing events lets the rest timer fire and the workers' result callbacks be delivered
    // while waiting.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

}  // namespace qv
