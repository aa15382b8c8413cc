#include "image/view/frame_player.h"

#include <QMetaObject>
#include <QPointer>

namespace qv {

TFramePlayer::TFramePlayer(QObject* parent, uint64_t budget) : QObject(parent), budget_(budget) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TFramePlayer::Tick);
}

TFramePlayer::~TFramePlayer() {
  timer_.stop();
  Retire();
  for (TReader& r : retired_) r.Thread.join();
}

void TFramePlayer::Retire() {
  if (!reader_.Thread.joinable()) return;
  reader_.Cancel->store(true);
  retired_.push_back(std::move(reader_));
  reader_ = {};
  JoinEnded();
}

void TFramePlayer::JoinEnded() {
  for (auto it = retired_.begin(); it != retired_.end();) {
    if (it->Done->load()) {
      it->Thread.join();
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}

void TFramePlayer::Stop() {
  ++generation_;
  timer_.stop();
  Retire();
  const bool had = Animated();
  frames_ = {};
  index_ = playsDone_ = 0;
  if (had) emit StateChanged();
}

void TFramePlayer::Load(const QString& fileName) {
  Stop();
  if (!fileName.isEmpty() && MayAnimate(fileName.toStdString())) Read(fileName);
}

void TFramePlayer::Read(const QString& fileName) {
  const uint64_t generation = generation_;
  reader_.Cancel = std::make_shared<std::atomic<bool>>(false);
  reader_.Done = std::make_shared<std::atomic<bool>>(false);
  QPointer<TFramePlayer> self(this);
  reader_.Thread = std::thread([self, generation, budget = budget_, cancel = reader_.Cancel,
                                done = reader_.Done, name = fileName.toStdString()] {
    auto frames =
        std::make_shared<TAnimationFrames>(LoadAnimationFrames(name, budget, cancel.get()));
    done->store(true);
    if (cancel->load()) return;
    // The player joins this thread before it goes, so the post finds it; a result for an
    // older file is dropped by its generation.
    QMetaObject::invokeMethod(
        self.data(),
        [self, generation, frames] {
          if (self) self->Decoded(generation, frames);
        },
        Qt::QueuedConnection);
  });
}

void TFramePlayer::Decoded(uint64_t generation, std::shared_ptr<TAnimationFrames> frames) {
  JoinEnded();
  if (generation != generation_) return;
  if (reader_.Thread.joinable()) reader_.Thread.join();
  reader_ = {};
  if (frames->TooLarge) {
    emit TooLarge();
    return;
  }
  if (frames->Count() < 2 || (AcceptFrames && !AcceptFrames())) return;
  frames_ = std::move(*frames);
  index_ = playsDone_ = 0;
  Show(0, false);
  Play();
}

void TFramePlayer::Play() {
  if (!Animated()) return;
  // Played to the end: a new start from the first frame.
  if (frames_.Plays > 0 && playsDone_ >= frames_.Plays) {
    playsDone_ = 0;
    Show(0, false);
  }
  clock_.start();
  due_ = frames_.DelaysMs[index_];
  timer_.start(frames_.DelaysMs[index_]);
  emit StateChanged();
}

void TFramePlayer::Pause() {
  if (!Animated()) return;
  timer_.stop();
  Show(index_, true);
  emit StateChanged();
}

void TFramePlayer::Step(int delta) {
  if (!Animated()) return;
  timer_.stop();
  const int n = FrameCount();
  Show(((index_ + delta) % n + n) % n, true);
  emit StateChanged();
}

void TFramePlayer::Tick() {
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
  // Each frame is due its delay after the last one was due, not after the timer fired, so
  // late timers do not add up to a slower film; one that fell far behind starts afresh.
  const qint64 now = clock_.elapsed();
  due_ += frames_.DelaysMs[next];
  if (due_ < now) due_ = now + frames_.DelaysMs[next];
  timer_.start(int(due_ - now));
  Show(next, false);
}

void TFramePlayer::Show(int index, bool still) {
  index_ = index;
  if (OnFrame) OnFrame(index, still);
}

}  // namespace qv
