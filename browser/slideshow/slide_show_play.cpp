// TFormSlideShow: the list of slides, showing one, and playing.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "browser/slideshow/slide_show_form.h"
#include "image/view/pg_image.h"

namespace qv {

int TFormSlideShow::Position() const {
  return trackBar_->value();
}

void TFormSlideShow::FormatsChanged() {
  slideMask_ = SlideMask(Formats());
  if (!slideMask_.isEmpty()) model_.SetMasks(slideMask_);
  CollectSlides();
}

void TFormSlideShow::FolderChanged(const QString& path) {
  dirLabel_->setText(path);
  model_.SetFolder(path);
  CollectSlides();
}

void TFormSlideShow::CollectSlides() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  slideFiles_.clear();
  // No format chosen means no pictures (an empty mask would otherwise match every file).
  if (!slideMask_.isEmpty() && !model_.Folder().isEmpty())
    for (int row = 0; row < model_.EntryCount(); ++row) slideFiles_ << model_.Entry(row).path;
  const int count = Count();
  filesPane_->setText(QStringLiteral("%1 Files").arg(count));
  {
    QSignalBlocker quiet(trackBar_);
    trackBar_->setValue(0);
    trackBar_->setMaximum(std::max(0, count - 1));
    trackBar_->setTickInterval(std::max(1, count / 50));
  }
  shownPosition_ = -1;
  if (count > 0) {
    ShowCurrent();
  } else {
    decoder_.Clear();
    wanted_ = TSlideRequest();
    imageDisplay_->AdoptPixelGraphic(nullptr);
    imagePane_->clear();
  }
  trackBar_->setVisible(count > 1);
  playPanel_->setVisible(count > 0);
  QApplication::restoreOverrideCursor();
  ApplyFit();
  UpdateButtons();
}

TSlideRequest TFormSlideShow::RequestFor(int position) const {
  TSlideRequest r;
  if (position < 0 || position >= Count()) return r;
  r.path = slideFiles_[position];
  r.fit = stretch_->isChecked();
  r.box = imageDisplay_->size();
  return r;
}

void TFormSlideShow::PositionChanged(int) {
  UpdateButtons();
  // While the track bar is dragged, only the place where it rests is decoded.
  if (trackBar_->isSliderDown()) {
    dragTimer_.start();
    return;
  }
  ShowCurrent();
}

void TFormSlideShow::ShowCurrent() {
  dragTimer_.stop();
  const int p = Position();
  if (p < 0 || p >= Count()) return;
  wanted_ = RequestFor(p);
  shownPosition_ = -1;
  // The next slide in the playing direction first, then the one behind.
  std::vector<TSlideRequest> ahead;
  for (int q : {p + playDirection_, p - playDirection_})
    if (q >= 0 && q < Count()) ahead.push_back(RequestFor(q));
  UpdateButtons();
  if (std::optional<TSlidePicture> ready = decoder_.Want(wanted_, ahead))
    Present(std::move(*ready));
}

void TFormSlideShow::Decoded(const TSlidePicture& picture) {
  if (!(picture.request == wanted_)) return;
  Present(picture);
}

void TFormSlideShow::Present(TSlidePicture picture) {
  const int p = Position();
  const bool failed = picture.Failed();
  if (!failed) {
    imageDisplay_->AdoptPixelGraphic(std::move(*picture.picture));
    imagePane_->setText(QStringLiteral("Image %1:  %2   (%3-by-%4 pixels)")
                            .arg(p + 1)
                            .arg(QFileInfo(picture.request.path).fileName())
                            .arg(picture.full.width())
                            .arg(picture.full.height()));
    ApplyFit();
  }
  // A picture that cannot be read leaves the previous one and its text; the show goes on.
  shownPosition_ = p;
  // The next step is timed from now, when this one is on the screen.
  if (playing_) stepTimer_.start(delay_->value());
  emit SlideShown(p, failed);
}

void TFormSlideShow::ApplyFit() {
  imageDisplay_->SetZoomFactor(1.0);
  imageDisplay_->SetStretch(stretch_->isChecked() ? sAlwaysKAR : sZoomKAR);
}

void TFormSlideShow::FitChanged() {
  ApplyFit();
  // A fitted picture is decoded at the display's size, a natural one at its own.
  if (!slideFiles_.isEmpty() && RequestFor(Position()) != wanted_) ShowCurrent();
}

void TFormSlideShow::UpdateButtons() {
  const int p = Position(), count = Count();
  first_->setEnabled(p != 0);
  playReverse_->setEnabled(p != 0);
  last_->setEnabled(p + 1 != count);
  playForward_->setEnabled(p + 1 != count);
  pause_->setEnabled(playing_);
  print_->setEnabled(!playing_ && !printJob_);
}

void TFormSlideShow::Play(int direction) {
  if (printJob_ || slideFiles_.isEmpty()) return;
  playDirection_ = direction < 0 ? -1 : 1;
  playing_ = true;
  UpdateButtons();
  // Timed from the moment the current picture is on the screen.
  if (shownPosition_ == Position()) stepTimer_.start(delay_->value());
}

void TFormSlideShow::StopPlaying() {
  stepTimer_.stop();
  playing_ = false;
  UpdateButtons();
}

void TFormSlideShow::Pause() {
  StopPlaying();
}

void TFormSlideShow::TogglePlay() {
  if (printJob_) return;
  if (playing_)
    Pause();
  else
    Play(playDirection_);
}

void TFormSlideShow::FirstOne() {
  StopPlaying();
  trackBar_->setValue(0);
}

void TFormSlideShow::LastOne() {
  StopPlaying();
  trackBar_->setValue(std::max(0, Count() - 1));
}

void TFormSlideShow::Step() {
  if (!playing_) return;
  const int v = Position() + playDirection_;
  // The show ends on the first or the last picture.
  if (v < 0 || v > Count() - 1) {
    StopPlaying();
    return;
  }
  trackBar_->setValue(v);
}

}  // namespace qv
