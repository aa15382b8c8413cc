// TFramePlayer: plays an animated GIF or WebP. The frames are read on a worker thread; a timer
// then hands them to the owner one after another with their delays, for the file's number of
// plays. What showing a frame means is the owner's (a document window keeps its undo history
// apart, a preview simply shows it). Every reader thread is joined before the player goes; a
// reader left behind by a newer file is stopped and joined once it ends, so moving on never
// waits for it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "image/formats/animation_frames.h"

namespace qv {

class TFramePlayer : public QObject {
  Q_OBJECT

 public:
  explicit TFramePlayer(QObject* parent = nullptr, uint64_t budget = kAnimationBudgetBytes);
  ~TFramePlayer() override;

  // Reads `fileName` when its type may animate; the first frame shows and playback starts once
  // the frames are in. Whatever played before stops.
  void Load(const QString& fileName);
  // Stops playback and any reading; the frames go.
  void Stop();

  bool Animated() const { return frames_.Count() > 1; }
  bool Playing() const { return timer_.isActive(); }
  // A reader is at work for the file last loaded.
  bool Reading() const { return reader_.Thread.joinable(); }
  int FrameIndex() const { return index_; }
  int FrameCount() const { return static_cast<int>(frames_.Count()); }
  const TAnimationFrames& Frames() const { return frames_; }

  void Play();
  void Pause();
  void PlayPause() { Playing() ? Pause() : Play(); }
  void Step(int delta);

  // Shows frame `index`; `still` when playback rests on it (paused, stepped, or played out).
  std::function<void(int index, bool still)> OnFrame;
  // Asked once the frames are read: false keeps what is shown still (the frames go).
  std::function<bool()> AcceptFrames;

 signals:
  // Playback started or stopped, or frames came or went.
  void StateChanged();
  // The file animates but beyond the budget or the library's limit.
  void TooLarge();

 private:
  struct TReader {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Cancel, Done;
  };
  void Read(const QString& fileName);
  void Decoded(uint64_t generation, std::shared_ptr<TAnimationFrames> frames);
  void Tick();
  void Show(int index, bool still);
  void Retire();
  void JoinEnded();

  uint64_t budget_;
  TAnimationFrames frames_;
  QTimer timer_;
  QElapsedTimer clock_;  // since playback last started
  qint64 due_ = 0;       // when the next frame is due on that clock
  int index_ = 0;
  int playsDone_ = 0;
  uint64_t generation_ = 0;
  TReader reader_;
  std::vector<TReader> retired_;  // stopped readers, joined once they end
};

}  // namespace qv
