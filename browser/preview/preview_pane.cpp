/*
 * Shows the selected file in the dock's image view through the decoder and the frame player.
 * ShowFile records the wanted path and asks the decoder. Loaded accepts only a result for that
 * path, adopts its picture, keeps the full size and reduction denominator, applies the zoom and
 * then starts the frame player. Zoom steps, fit changes and settled resizes ask for a sharper
 * decode when the reduced picture on show is too small for the new view.
 */
#include "browser/preview/preview_pane.h"

#include <QApplication>
#include <QEvent>

#include "browser/preview/zoom_steps.h"
#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"

namespace qv {

TPreviewPane::TPreviewPane(QWidget* parent) : QDockWidget(QStringLiteral("Image"), parent) {
  setObjectName(QStringLiteral("ImagePreview"));
  image_ = new TPGImage(this);
  image_->setObjectName(QStringLiteral("Image1"));
  image_->SetStretch(sZoomKAR);
  image_->SetCenter(true);
  image_->SetBorderStyle(bsNone);
  image_->SetActionMode(amMoveImage);
  image_->ReadWarningAction = pgwaIgnore;
  image_->setMinimumHeight(60);
  image_->setContextMenuPolicy(Qt::ActionsContextMenu);
  image_->setAccessibleName(QStringLiteral("Image1"));
  image_->installEventFilter(this);
  setWidget(image_);
  resizeTimer_.setSingleShot(true);
  resizeTimer_.setInterval(150);
  // In fit mode each resize restarts this timer, so dragging an edge causes one re-decode after
  // 150 ms of quiet.
  connect(&resizeTimer_, &QTimer::timeout, this, &TPreviewPane::RequestBetterDecodeIfNeeded);
  connect(&loader_, &TPreviewDecoder::Loaded, this, &TPreviewPane::Loaded);
  // Frames replace the picture but not its zoom or place; a new selection stops them first.
  player_.OnFrame = [this](int index, bool) {
    image_->AdoptPixelGraphic(FramePicture(player_.Frames(), index));
    if (denominator_ != 1) {  // a reduced still (WebP) gives way to frames of full size
      denominator_ = 1;
      ApplyZoom();
    }
  };
  // Frames are taken only while the shown file is the wanted one, so frames of a file the
  // selection has left never appear.
  player_.AcceptFrames = [this] { return !shownFile_.isEmpty() && shownFile_ == wantedFile_; };
}

bool TPreviewPane::HasImage() const {
  return image_->CurrentPixelGraphic() != nullptr;
}

TPreviewJob TPreviewPane::RequestFor(const QString& path) const {
  TPreviewJob r;
  r.path = path;
  r.fit = fit_;
  r.box = image_->viewport()->size();
  r.zoom = currentZoom_ / 100.0;
  return r;
}

void TPreviewPane::ShowFile(const QString& path) {
  wantedFile_ = path;
  player_.Stop();
  playWhenShown_ = false;
  if (path.isEmpty()) {
    // An empty path cancels the pending request and any running decode and clears the view, texts
    // and size; currentImage_ keeps the last file.
    loader_.Cancel();
    image_->AdoptPixelGraphic(nullptr);
    shownFile_.clear();
    dimensions_.clear();
    fullSize_ = QSize();
    emit Shown(QString(), QString());
    return;
  }
  loader_.Request(RequestFor(path));
}

void TPreviewPane::Loaded(const TPreviewPicture& result) {
  // A queued result can arrive after the selection has moved on; it is dropped here.
  if (result.request.path != wantedFile_) return;
  std::unique_ptr<TPixelGraphic> picture = result.picture ? std::move(*result.picture) : nullptr;
  denominator_ = result.denominator;
  // Only a whole decode is adopted together with its file name; a reduced one is adopted as a bare
  // picture.
  if (picture && result.denominator == 1) {
    image_->AdoptLoadedPixelGraphic(std::move(picture), result.request.path.toStdString());
  } else {
    image_->AdoptPixelGraphic(std::move(picture));
  }
  // A failed or empty decode clears the preview the same way an empty path does, but leaves
  // currentImage_.
  if (!HasImage()) {
    shownFile_.clear();
    fullSize_ = QSize();
    dimensions_.clear();
    emit Shown(QString(), QString());
    return;
  }
  shownFile_ = result.request.path;
  currentImage_ = shownFile_;
  const TImageInfo& info = result.info.Info;
  // Example: a header of 640 by -480 gives a full size of 640x480 and a text starting "640x480x".
  fullSize_ = QSize(info.Width, std::abs(info.Height));
  dimensions_ =
      QStringLiteral("%1x%2x%3 %4")
          .arg(info.Width)
          .arg(std::abs(info.Height))
          .arg(QString::fromStdString(info.Colors), QString::fromStdString(result.info.FormatName));
  ApplyZoom();
  emit Shown(shownFile_, dimensions_);
  player_.Load(shownFile_);
}

void TPreviewPane::ApplyZoom() {
  // The stretch mode follows the whole picture's size, not the reduced decode's.
  image_->SetStretchMode(ZoomStretchMode(fullSize_.width(), fullSize_.height()));
  // A reduced decode shows at the zoom of the whole picture: its pixels count `denominator` times.
  image_->SetZoomFactor(currentZoom_ / 100.0 * denominator_);
}

void TPreviewPane::RequestBetterDecodeIfNeeded() {
  // Only a reduced decode of the wanted file can be bettered; with denominator 1 every pixel is
  // already there.
  if (shownFile_.isEmpty() || denominator_ == 1 || shownFile_ != wantedFile_) return;
  TPreviewJob r = RequestFor(shownFile_);
  QSize need = PreviewDecodeSize(r, fullSize_);
  TPixelGraphic* shown = image_->CurrentPixelGraphic();
  // Example: a 4000x3000 picture decoded at 1/8 shows as 500x375; zooming to 25 % needs 1000x750,
  // which is larger, so a new decode is asked for at once, skipping the debounce.
  if (!shown || (need.width() <= shown->Width() && need.height() <= shown->Height())) return;
  loader_.Request(r, /*now=*/true);
}

void TPreviewPane::ZoomPercent(int percent) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  currentZoom_ = percent;
  ApplyZoom();
  QApplication::restoreOverrideCursor();
  RequestBetterDecodeIfNeeded();
}

void TPreviewPane::ZoomIn() {
  ZoomPercent(ZoomStepIn(currentZoom_));
}
void TPreviewPane::ZoomOut() {
  ZoomPercent(ZoomStepOut(currentZoom_));
}

void TPreviewPane::SetFitToWindow(bool fit) {
  fit_ = fit;
  image_->SetStretch(fit ? sAlwaysKAR : sZoomKAR);
  // Turning fit on or off changes the size needed; only a larger need leads to a new decode.
  RequestBetterDecodeIfNeeded();
}

void TPreviewPane::SetTiled(bool tiled) {
  tiled_ = tiled;
  image_->SetTiling(tiled ? tRepeat : tNone);
}

void TPreviewPane::SetUseThread(bool on) {
  image_->SetUseThread(on);
}

std::unique_ptr<TPixelGraphic> TPreviewPane::PictureCopy() {
  return image_->PixelGraphicCopy();
}

bool TPreviewPane::eventFilter(QObject* watched, QEvent* e) {
  // Resizes matter only in fit mode, where the box sets the decode size.
  if (watched == image_ && e->type() == QEvent::Resize && fit_) resizeTimer_.start();
  // No frames are drawn for nobody: a hidden pane pauses and takes up where it was.
  if (watched == image_ && e->type() == QEvent::Hide && player_.Playing()) {
    // Only a pause caused by hiding is resumed on Show; a pause made elsewhere stays.
    playWhenShown_ = true;
    player_.Pause();
  } else if (watched == image_ && e->type() == QEvent::Show && playWhenShown_) {
    playWhenShown_ = false;
    player_.Play();
  }
  return QDockWidget::eventFilter(watched, e);
}

}  // namespace qv
