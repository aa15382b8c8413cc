// TAnimationPlayer: plays an animated GIF or WebP in its document window, once the still
// picture is shown. Frames are shown, not edited: the first edit (or picture job) stops
// playback for good, and the frame shown then becomes the document's picture as it was
// loaded, so an Undo goes back to that frame and not to the first one. The reader is joined
// before the window closes.
#pragma once

#include <QObject>

#include "image/view/frame_player.h"

namespace qv {

class TEditForm;

class TAnimationPlayer : public QObject {
  Q_OBJECT

 public:
  // Follows `document`'s loads from now on; a child of the document.
  explicit TAnimationPlayer(TEditForm& document);
  // The player of a document, or null.
  static TAnimationPlayer* Of(TEditForm& document);

  bool Animated() const { return player_.Animated(); }
  bool Playing() const { return player_.Playing(); }
  int FrameIndex() const { return player_.FrameIndex(); }
  int FrameCount() const { return player_.FrameCount(); }

  void Play() { player_.Play(); }
  // Stops on the frame shown, which becomes the document's picture (not an edit).
  void Pause() { player_.Pause(); }
  void PlayPause() { player_.PlayPause(); }
  void Step(int delta) { player_.Step(delta); }
  // Stops playback and joins the reader; the frames go.
  void Shutdown() { player_.Stop(); }

 signals:
  void StateChanged();

 private:
  void Show(int index, bool still);
  void ShowFrameStatus();
  void EditStarting();
  void PictureChanged();
  void StopForGood();

  TEditForm& document_;
  TFramePlayer player_;
  bool showing_ = false;
};

}  // namespace qv
