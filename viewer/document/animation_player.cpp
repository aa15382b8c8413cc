#include "viewer/document/animation_player.h"

#include <QMdiArea>
#include <QMetaObject>
#include <QPointer>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/document/edit_form.h"

namespace qv {

TAnimationPlayer::TAnimationPlayer(TEditForm& document) : QObject(&document), document_(document) {
  setObjectName(QStringLiteral("qvAnimationPlayer"));
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TAnimationPlayer::Tick);
  connect(&document, &TEditForm::LoadFinished, this, [this](TEditForm* d, bool ok) {
    Shutdown();
    if (ok && MayAnimate(d->FileName().toStdString())) StartDecode(d->FileName());
  });
  connect(&document, &TEditForm::ImageChanged, this, [this] { PictureChanged(); });
  connect(&document, &TEditForm::WindowClosed, this, [this] { Shutdown(); });
}

TAnimationPlayer::~TAnimationPlayer() {
  timer_.stop();
  JoinWorker();
}

TAnimationPlayer* TAnimationPlayer::Of(TEditForm& document) {
  return document.findChild<TAnimationPlayer*>(QStringLiteral("qvAnimationPlayer"),
                                               Qt::FindDirectChildrenOnly);
}

void TAnimationPlayer::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void TAnimationPlayer::Shutdown() {
  ++generation_;
  timer_.stop();
  JoinWorker();
  const bool had = Animated();
  frames_ = {};
  index_ = playsDone_ = 0;
  if (had) emit StateChanged();
}

void TAnimationPlayer::StartDecode(const QString& fileName) {
  JoinWorker();
  const uint64_t generation = ++generation_;
  QPointer<TAnimationPlayer> self(this);
  worker_ = std::thread([self, generation, name = fileName.toStdString()] {
    auto frames = std::make_shared<TAnimationFrames>(LoadAnimationFrames(name));
    // The player joins this thread before it goes, so it is alive to receive the post;
    // a result for an older file is dropped by its generation.
    QMetaObject::invokeMethod(
        self.data(),
        [self, generation, frames] {
          if (self) self->Decoded(generation, frames);
        },
        Qt::QueuedConnection);
  });
}

void TAnimationPlayer::Decoded(uint64_t generation, std::shared_ptr<TAnimationFrames> frames) {
  if (generation != generation_ || document_.Closed()) return;
  JoinWorker();
  if (frames->TooLarge) {
    document_.Frame().SetStatusText(
        0, tr("The animation is too large to play; showing its first frame"));
    return;
  }
  // Only a picture as it was loaded plays: an edit made meanwhile keeps the document still.
  if (frames->Frames.empty() || document_.Modified()) return;
  frames_ = std::move(*frames);
  index_ = playsDone_ = 0;
  Show(0, false);
  Play();
}

void TAnimationPlayer::Play() {
  if (!Animated()) return;
  // Played to the end: a new start from the first frame.
  if (frames_.Plays > 0 && playsDone_ >= frames_.Plays) {
    playsDone_ = 0;
    Show(0, false);
  }
  timer_.start(frames_.DelaysMs[index_]);
  ShowFrameStatus();
  emit StateChanged();
}

void TAnimationPlayer::Pause() {
  if (!Animated()) return;
  timer_.stop();
  Show(index_, true);
  emit StateChanged();
}

void TAnimationPlayer::Step(int delta) {
  if (!Animated()) return;
  timer_.stop();
  const int n = FrameCount();
  Show(((index_ + delta) % n + n) % n, true);
  emit StateChanged();
}

void TAnimationPlayer::Tick() {
  if (!Animated()) return;
  int next = index_ + 1;
  if (next >= FrameCount()) {
    ++playsDone_;
    if (frames_.Plays > 0 && playsDone_ >= frames_.Plays) {
      // Done: the last frame stays, as browsers leave it.
      Show(index_, true);
      emit StateChanged();
      return;
    }
    next = 0;
  }
  Show(next, false);
  timer_.start(frames_.DelaysMs[index_]);
}

void TAnimationPlayer::Show(int index, bool asStill) {
  index_ = index;
  showing_ = true;
  if (asStill) {
    // A still frame is a new picture for the document: the undo history starts from it.
    document_.AdoptImage(FramePicture(frames_, index));
  } else {
    // Not an edit, so past CommitImage; the undo worker may still read the picture it replaces.
    document_.BeginImageEdit();
    document_.View().AdoptPixelGraphic(FramePicture(frames_, index));
  }
  showing_ = false;
  ShowFrameStatus();
}

void TAnimationPlayer::ShowFrameStatus() {
  QMdiArea* area = document_.mdiArea();
  if (area && area->activeSubWindow() != &document_) return;
  document_.Frame().SetStatusText(0, tr("Frame %1 of %2").arg(index_ + 1).arg(FrameCount()));
}

void TAnimationPlayer::PictureChanged() {
  if (showing_ || !Animated()) return;
  // Someone else changed the picture: an edit of the frame shown, an undo, or a new load.
  const int shown = index_ + 1, count = FrameCount();
  timer_.stop();
  frames_ = {};
  index_ = playsDone_ = 0;
  emit StateChanged();
  QPointer<TAnimationPlayer> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, shown, count] {
        if (!self || !self->document_.Modified()) return;
        self->document_.Frame().SetStatusText(
            0, tr("Animation stopped: frame %1 of %2 is now the picture, as a still image")
                   .arg(shown)
                   .arg(count));
      },
      Qt::QueuedConnection);
}

}  // namespace qv
