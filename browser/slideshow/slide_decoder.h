// TSlideDecoder: the slide show's pictures, decoded on a worker thread. With "Fit to Window" a
// picture is decoded only as large as the display shows it (JPEG and WebP through their scaling
// decoders) and scaled to exactly that size, so the view draws it without a display copy;
// without it, at its own size. The owner says which picture it wants now and which come next
// (the next and the previous slide): those are decoded ahead and kept, so a step to one of them
// shows at once. Each new wish replaces the last, so a dragged track bar decodes only where it
// stops: a decode nobody wants any more stops at its next row.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

namespace qv {

class TPixelGraphic;

struct TSlideRequest {
  QString path;
  bool fit = false;
  QSize box;  // the display's area; only a fitted picture depends on it
  bool operator==(const TSlideRequest& o) const {
    return path == o.path && fit == o.fit && (!fit || box == o.box);
  }
};

struct TSlidePicture {
  TSlideRequest request;
  // Shared so the picture can travel in a queued signal; the receiver takes it out.
  std::shared_ptr<std::unique_ptr<TPixelGraphic>> picture;
  QSize full;  // the file's own size
  QString error;
  bool Failed() const { return !picture || !*picture; }
};

// The size a request decodes to for a picture of `full` pixels: the fitted size the view lays
// such a picture out at (and lays that size out at again), or the whole picture.
QSize SlideDecodeSize(const TSlideRequest& request, QSize full);
// The decode itself (a worker calls it). `cancel` is polled between rows.
TSlidePicture DecodeSlide(const TSlideRequest& request, const std::atomic<bool>* cancel = nullptr);

class TSlideDecoder : public QObject {
  Q_OBJECT

 public:
  explicit TSlideDecoder(QObject* parent = nullptr);
  ~TSlideDecoder() override;

  // Wants `current` now and `ahead` afterwards, in that order. A picture decoded ahead comes
  // back at once; otherwise Decoded brings it later. Everything else is dropped.
  std::optional<TSlidePicture> Want(const TSlideRequest& current,
                                    const std::vector<TSlideRequest>& ahead);
  // Drops every wish and every kept picture.
  void Clear();
  bool Busy() const;
  bool Holds(const TSlideRequest& request) const;
  // Files whose decode started, the most recent last (at most 64), for tests and timing.
  QStringList Started() const;
  int StartedCount() const;

 signals:
  // The picture wanted now (or why it could not be read).
  void Decoded(const qv::TSlidePicture& picture);

 private:
  void Run();
  bool WantedLocked(const TSlideRequest& r) const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<TSlideRequest> current_;
  std::vector<TSlideRequest> ahead_;
  std::deque<TSlideRequest> queue_;
  std::vector<TSlidePicture> kept_;
  std::optional<TSlideRequest> running_;
  std::atomic<bool> cancel_{false};
  QStringList started_;
  int startedCount_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qv

Q_DECLARE_METATYPE(qv::TSlidePicture)
