// The pictures of a print job, made on worker threads: each file is decoded only as large as
// its cell needs on the printer (JPEG and WebP through their scaling decoders) and scaled to the
// exact size it is drawn at, so a page of large photos never holds their full-size bitmaps.
// Workers run a bounded distance ahead of the page being drawn; results come back, in any
// order, as a queued signal on the owner's thread. The destructor stops and joins the workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>

namespace qv {

struct TPrintPicture {
  int index = -1;
  QImage picture;  // exactly the drawn size; null when the file could not be read
  QSize original;  // the file's own size
  QString error;   // why it could not be read
};

// One picture for a cell of `cell` device units. `cancel` is polled while decoding.
TPrintPicture MakePrintPicture(const QString& path, QSize cell,
                               const std::atomic<bool>* cancel = nullptr);

class TPrintPictures : public QObject {
  Q_OBJECT

 public:
  // `ahead`: how many finished pictures may wait for the page at most.
  TPrintPictures(QStringList files, QSize cell, int threads, int ahead, QObject* parent = nullptr);
  ~TPrintPictures() override;

  void Start();
  void Cancel();
  // The picture of `index` when it is ready; taking it lets a worker start on another file.
  std::optional<TPrintPicture> Take(int index);
  int Count() const { return int(files_.size()); }
  // Pictures decoded and not yet taken, and the most there ever were (for tests).
  int Waiting() const;
  int MostWaiting() const;

 signals:
  void Ready(int index);

 private:
  void Run();

  const QStringList files_;
  const QSize cell_;
  const int threadCount_;
  const int ahead_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  int next_ = 0;      // next file a worker takes
  int taken_ = 0;     // pictures handed to the page so far
  int inFlight_ = 0;  // being decoded
  int mostWaiting_ = 0;
  std::map<int, TPrintPicture> done_;
  std::atomic<bool> cancel_{false};
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qv
