// TAnimationPlayer: plays an animated GIF or WebP in its document window. The frames are
// decoded on a worker thread once the still picture is shown; a timer then shows them with
// their delays for the file's number of plays. Frames are shown, not edited: the first edit
// (any change of the picture not made here) stops playback for good and the document keeps
// the frame shown as a still image. The worker is joined before the window closes.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "viewer/document/animation_frames.h"

namespace qv {

class TEditForm;

class TAnimationPlayer : public QObject {
  Q_OBJECT

 public:
  // Follows `document`'s loads from now on; a child of the document.
  explicit TAnimationPlayer(TEditForm& document);
  ~TAnimationPlayer() override;
  // The player of a document, or null.
  static TAnimationPlayer* Of(TEditForm& document);

  bool Animated() const { return !frames_.Frames.empty(); }
  bool Playing() const { return timer_.isActive(); }
  int FrameIndex() const { return index_; }
  int FrameCount() const { return static_cast<int>(frames_.Frames.size()); }

  void Play();
  // Stops on the frame shown, which becomes the document's picture (not an edit).
  void Pause();
  void PlayPause() { Playing() ? Pause() : Play(); }
  void Step(int delta);
  // Stops the timer and joins the decoder; the frames go.
  void Shutdown();

 signals:
  void StateChanged();

 private:
  void StartDecode(const QString& fileName);
  void Decoded(uint64_t generation, std::shared_ptr<TAnimationFrames> frames);
  void Tick();
  void Show(int index, bool asStill);
  void ShowFrameStatus();
  void PictureChanged();
  void JoinWorker();

  TEditForm& document_;
  TAnimationFrames frames_;
  QTimer timer_;
  int index_ = 0;
  int playsDone_ = 0;
  bool showing_ = false;
  uint64_t generation_ = 0;
  std::thread worker_;
};

}  // namespace qv
