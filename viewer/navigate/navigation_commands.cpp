// Stepping through the document's folder: the neighbour replaces an unmodified document and
// opens in a new window beside a modified one, so no change is ever lost to a key press.
// Also the animation player of each document and its View commands.
#include <QCoreApplication>
#include <QVariant>

#include "image/core/pixel_graphic.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/register_commands.h"
#include "viewer/document/animation_player.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"
#include "viewer/navigate/folder_steps.h"
#include "viewer/navigate/navigation.h"
#include "viewer/navigate/preloader.h"

namespace qv {

namespace {

// The file a document shows or is about to show: a quick second key press steps on from the
// picture still loading, not from the one on screen.
constexpr const char* kPendingFile = "qvPendingFile";

QString CurrentFile(TEditForm& d) {
  const QString pending = d.property(kPendingFile).toString();
  if (d.Loading() && !pending.isEmpty()) return pending;
  return d.FileName();
}

QString Tr(const char* text) {
  return QCoreApplication::translate("qv::Navigation", text);
}

void Step(TFrameForm& frame, TEditForm& d, TFolderStep step) {
  const QString target = PictureAtStep(CurrentFile(d), step);
  if (target.isEmpty()) {
    const bool forward = step == TFolderStep::Next || step == TFolderStep::Last;
    frame.SetStatusText(0, forward ? Tr("This is the last image in the folder")
                                   : Tr("This is the first image in the folder"));
    return;
  }
  std::unique_ptr<TPixelGraphic> picture;
  std::shared_future<TReducedPicture> fitted;
  if (auto* preloader = frame.findChild<TPreloader*>(QStringLiteral("qvPreloader")))
    picture = preloader->Take(target, &fitted);
  ShowPictureInDocument(frame, d, target, std::move(picture), std::move(fitted));
}

}  // namespace

void ShowPictureInDocument(TFrameForm& frame, TEditForm& d, const QString& file,
                           std::unique_ptr<TPixelGraphic> picture,
                           std::shared_future<TReducedPicture> fitted) {
  TEditForm* into = &d;
  if (d.Modified()) {
    into = frame.NewChild();
    if (!into) return;
  }
  into->setProperty(kPendingFile, file);
  if (picture)
    into->ShowDecoded(file, std::move(picture), std::move(fitted));
  else
    into->Open(file);
}

void RegisterNavigationCommands(TFrameForm& frame) {
  TCommands& c = frame.Commands();
  auto named = [](TEditForm& d) { return !CurrentFile(d).isEmpty(); };
  const struct {
    const char* id;
    TFolderStep step;
  } steps[] = {{"NextInFolder", TFolderStep::Next},
               {"PreviousInFolder", TFolderStep::Previous},
               {"FirstInFolder", TFolderStep::First},
               {"LastInFolder", TFolderStep::Last}};
  for (const auto& s : steps) {
    TFolderStep step = s.step;
    c.BindDocument(
        s.id, [&frame, step](TEditForm& d) { Step(frame, d, step); }, named);
  }

  // Every document gets its player as it joins the frame, before its file has loaded. The
  // frame tells before the window is in its list: the look waits for the event loop, which
  // still comes before any load can finish.
  auto* preloader = new TPreloader(&frame);
  auto attach = [&frame, preloader] {
    for (TEditForm* d : frame.Documents()) {
      if (TAnimationPlayer::Of(*d)) continue;
      // The neighbours of the picture shown last are decoded ahead.
      QObject::connect(d, &TEditForm::LoadFinished, preloader, [preloader](TEditForm* f, bool ok) {
        if (ok) preloader->Follow(f->FileName(), &f->View());
      });
      auto* player = new TAnimationPlayer(*d);
      QObject::connect(player, &TAnimationPlayer::StateChanged, &frame,
                       [&frame] { frame.Commands().UpdateStates(); });
    }
  };
  QObject::connect(&frame, &TFrameForm::DocumentsChanged, &frame, attach, Qt::QueuedConnection);
  auto animated = [](TEditForm& d) {
    TAnimationPlayer* p = TAnimationPlayer::Of(d);
    return p && p->Animated();
  };
  c.BindDocument(
      "PlayPause", [](TEditForm& d) { TAnimationPlayer::Of(d)->PlayPause(); }, animated);
  c.BindDocument(
      "NextFrame", [](TEditForm& d) { TAnimationPlayer::Of(d)->Step(1); }, animated);
  c.BindDocument(
      "PreviousFrame", [](TEditForm& d) { TAnimationPlayer::Of(d)->Step(-1); }, animated);
}

}  // namespace qv
