// TPGImage's display copy: deciding whether one is needed, starting its computation and
// receiving the result from the worker thread.
#include <QMetaObject>
#include <algorithm>

#include "image/core/palettes.h"
#include "image/view/paint_worker.h"
#include "image/view/pg_image.h"

namespace qv {

namespace {
// Beyond the visible area, a display copy covers this much more on each side.
constexpr int kCopyMargin = 256;
}  // namespace

// The part of the PicBox a quality copy covers: all of it, unless that is far larger than the
// visible area (zoomed in), then the visible part plus a margin.
QRect TPGImage::WantedCopyRect() const {
  QRect whole(0, 0, picBox_.Width(), picBox_.Height());
  int cw = ClientWidth(), ch = ClientHeight();
  if (whole.width() <= cw + 2 * kCopyMargin && whole.height() <= ch + 2 * kCopyMargin) return whole;
  QRect visible(hBar_.Position() - picBox_.Left(), vBar_.Position() - picBox_.Top(), cw, ch);
  return visible.adjusted(-kCopyMargin, -kCopyMargin, kCopyMargin, kCopyMargin) & whole;
}

bool TPGImage::UpdatePaintPixelGraphic() {
  if (copyFailed_ || !image_) return false;
  const int D = displayDepth_, S = image_->BitCount();
  const bool quality = stretchMode_ != smFast;
  const QSize box(picBox_.Width(), picBox_.Height());
  const bool resized = quality && box != QSize(graphicWidth_, graphicHeight_);
  if (quality && !ReduceOnLoad) {
    if (paintSize_ != box) paintDirty_ = true;
    // Scrolled out of a partial copy: it must follow the view.
    if (paintImage_ && !paintCopyRect_.contains(WantedCopyRect())) paintDirty_ = true;
  }
  bool needed = (D < S && D <= 8) || resized;
  if (S <= 8 && D <= 8) {
    TPaletteIdent kind = image_->PaletteIdent();
    if (D == 4) {
      needed = needed || (kind != pSys16 && (!ReduceOnLoad || paintDirty_));
    } else if (!needed) {
      needed = (palette8For8_ == pSource || palette8For8_ == kind) ? false
                                                                    : (!ReduceOnLoad || paintDirty_);
    }
  }
  bool keepOld = KeepOldPaintPixelGraphic && useThread_;
  if (paintImage_ && (!needed || (paintDirty_ && !keepOld))) {
    CancelPaintWorker();
    paintImage_.reset();
  }
  if (!needed) return false;
  if (!paintDirty_ && (paintImage_ || !workerCancelled_)) return true;
  StartComputation();
  return true;
}

void TPGImage::StartComputation() {
  CancelPaintWorker();
  if (paintImage_ && !(KeepOldPaintPixelGraphic && useThread_)) paintImage_.reset();
  clockStep_ = 1;
  clockPercent_ = 0;
  worker_ = std::make_unique<TCreatePaintPGThread>();
  workerCancelled_ = false;
  const uint64_t generation = ++generation_;
  try {
    const int D = displayDepth_;
    const bool quality = stretchMode_ != smFast;
    const QSize box(picBox_.Width(), picBox_.Height());
    const bool resized = quality && box != QSize(graphicWidth_, graphicHeight_);
    QRect part = quality ? WantedCopyRect() : QRect(0, 0, graphicWidth_, graphicHeight_);
    if (part.isEmpty()) part = QRect(0, 0, std::max(1, box.width()), std::max(1, box.height()));

    TPaintJob job;
    job.Source = image_.get();
    // The image pixels behind the covered part of the PicBox.
    job.SrcLeft = quality ? PicBoxToImageX(part.left()) : 0;
    job.SrcTop = quality ? PicBoxToImageY(part.top()) : 0;
    job.SrcWidth = quality ? std::max(1, PicBoxToImageX(part.left() + part.width()) - job.SrcLeft)
                           : graphicWidth_;
    job.SrcHeight = quality ? std::max(1, PicBoxToImageY(part.top() + part.height()) - job.SrcTop)
                            : graphicHeight_;
    if (allow24BitStretch_ && resized && D == 8 && palette8For24_ == pOptimized252Sys16) {
      job.Intermediate = std::make_unique<TPixelGraphic>();
      job.Intermediate->StretchMode = stretchMode_;
      job.Intermediate->SetSize(part.width(), part.height(), 3);
    }
    auto target = std::make_unique<TPixelGraphic>();
    const TPixelGraphic& from = job.Intermediate ? *job.Intermediate : *image_;
    if (D <= 7) {
      target->SetSize(part.width(), part.height(), 1);
      target->SetPaletteIdent(pSys16);
    } else if (D > 8) {
      target->SetSize(part.width(), part.height(), 3);
    } else {
      target->SetSize(part.width(), part.height(), 2);
      TPaletteIdent wanted = from.BitCountNum() == 3 ? palette8For24_ : palette8For8_;
      if (wanted == pOptimized252Sys16) {
        job.OptimisePalette = true;
      } else if (wanted == pSource) {
        target->CopyPalette(from);
      } else {
        target->SetPaletteIdent(wanted);
      }
    }
    // A fitted view of a large photo can start from a reduced decode of its file.
    bool shrinks = quality && part.size() == box && 2 * box.width() <= graphicWidth_ &&
                   2 * box.height() <= graphicHeight_;
    if (shrinks && !job.Intermediate && D > 8) {
      job.SourceFile = sourceFile_;
      job.SourceIndex = sourceIndex_;
      job.SourceStamp = {sourceModifiedNs_, sourceBytes_};
      job.Prefetched = prefetch_;
    }
    paintSize_ = quality ? box : QSize(graphicWidth_, graphicHeight_);
    paintCopyRect_ = part;
    target->StretchMode = stretchMode_;
    target->Dither = dither_;
    target->DitherErrorLimit = ditherLimit_;
    target->DitherErrorLimitAuto = ditherAuto_;
    target->DitherErrorLimitSoft = ditherSoft_;
    target->SetRGBWeighting(rgbWeighting_);
    job.Target = std::move(target);
    paintDirty_ = false;

    QPointer<TPGImage> self(this);
    const bool threaded = useThread_;
    auto onResult = [this, self, generation, threaded](std::unique_ptr<TPixelGraphic> result) {
      auto holder = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(result));
      if (!threaded) {
        DeliverResult(generation, holder);
        return;
      }
      // Queued to the GUI thread; dropped by Qt (and the copy freed) if the view is gone.
      QMetaObject::invokeMethod(
          self, [self, generation, holder] {
            if (self) self->DeliverResult(generation, holder);
          },
          Qt::QueuedConnection);
    };
    auto onProgress = [self, generation](int step, int percent) {
      QMetaObject::invokeMethod(
          self, [self, generation, step, percent] {
            if (self) self->DeliverProgress(generation, step, percent);
          },
          Qt::QueuedConnection);
    };
    worker_->Run(std::move(job), onResult,
                 threaded ? TCreatePaintPGThread::ProgressFn(onProgress) : nullptr, threaded);
  } catch (...) {
    // The copy cannot be built (no memory for it, say): draw the image itself.
    paintDirty_ = false;
    copyFailed_ = true;
  }
}

void TPGImage::DeliverResult(uint64_t generation,
                             std::shared_ptr<std::unique_ptr<TPixelGraphic>> holder) {
  if (generation != generation_ || workerCancelled_) return;  // stale: the holder frees it
  if (!*holder) {
    copyFailed_ = true;
    viewport()->update();
    return;
  }
  if (ReduceOnLoad) {
    if (image_) image_->OnChange = nullptr;
    paintImage_.reset();
    image_ = std::move(*holder);
    sourceFile_.clear();
    AttachHandlers(*image_, true);
  } else {
    paintImage_ = std::move(*holder);
  }
  viewport()->update();
}

void TPGImage::DeliverProgress(uint64_t generation, int step, int percent) {
  if (generation != generation_) return;
  clockStep_ = step;
  clockPercent_ = percent;
  viewport()->update(PicBoxClientRect());
}

}  // namespace qv
