#include "viewer/document/animation_player.h"

#include <QMdiArea>
#include <QMetaObject>
#include <QPointer>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/document/edit_form.h"

namespace qv {

TAnimationPlayer::TAnimationPlayer(TEditForm& document)
    : QObject(&document), document_(document), player_(this) {
  setObjectName(QStringLiteral("qvAnimationPlayer"));
  player_.OnFrame = [this](int index, bool still) { Show(index, still); };
  // Only a picture as it was loaded plays: an edit made while the frames were read keeps it.
  player_.AcceptFrames = [this] { return !document_.Modified() && !document_.Closed(); };
  connect(&player_, &TFramePlayer::StateChanged, this, [this] {
    if (Animated()) ShowFrameStatus();
    emit StateChanged();
  });
  connect(&player_, &TFramePlayer::TooLarge, this, [this] {
    document_.Frame().SetStatusText(
        0, tr("The animation is too large to play; showing its first frame"));
  });
  connect(&document, &TEditForm::LoadFinished, this, [this](TEditForm* d, bool ok) {
    player_.Load(ok ? d->FileName() : QString());
  });
  connect(&document, &TEditForm::EditStarting, this, [this] { EditStarting(); });
  connect(&document, &TEditForm::ImageChanged, this, [this] { PictureChanged(); });
  connect(&document, &TEditForm::WindowClosed, this, [this] { player_.Stop(); });
}

TAnimationPlayer* TAnimationPlayer::Of(TEditForm& document) {
  return document.findChild<TAnimationPlayer*>(QStringLiteral("qvAnimationPlayer"),
                                               Qt::FindDirectChildrenOnly);
}

void TAnimationPlayer::Show(int index, bool still) {
  showing_ = true;
  if (still) {
    // A still frame is a new picture for the document: the undo history starts from it.
    document_.AdoptImage(FramePicture(player_.Frames(), index));
  } else {
    // Not an edit, so past CommitImage; the undo worker may still read the picture it replaces.
    document_.BeginImageEdit();
    document_.View().AdoptPixelGraphic(FramePicture(player_.Frames(), index));
  }
  showing_ = false;
  ShowFrameStatus();
}

void TAnimationPlayer::ShowFrameStatus() {
  QMdiArea* area = document_.mdiArea();
  if (area && area->activeSubWindow() != &document_) return;
  document_.Frame().SetStatusText(0, tr("Frame %1 of %2").arg(FrameIndex() + 1).arg(FrameCount()));
}

void TAnimationPlayer::EditStarting() {
  if (showing_ || !Animated()) return;
  // The edit applies to the frame on screen: it becomes the picture the history starts from.
  if (Playing()) Show(FrameIndex(), true);
  StopForGood();
}

void TAnimationPlayer::PictureChanged() {
  // Someone else changed the picture: an undo, a paste, or a picture made by the program.
  if (!showing_ && Animated()) StopForGood();
}

void TAnimationPlayer::StopForGood() {
  const int shown = FrameIndex() + 1, count = FrameCount();
  player_.Stop();
  QPointer<TAnimationPlayer> self(this);
  // After the edit, whose own status text would otherwise replace this one.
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
