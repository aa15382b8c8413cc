// TPreviewDecoder: decodes the picture for the preview on a worker thread, at the size the pane
// shows it (a JPEG shown small decodes at 1/2, 1/4 or 1/8 scale), the whole picture only when
// the zoom needs it. Requests that follow each other within the debounce interval (the
// selection moving down a list) collapse into the last one; a newer request stops an older
// decode, and results of older requests are dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QObject>
#include <QSize>
#include <QTimer>

#include "image/formats/file_format.h"

namespace qv {

class TPixelGraphic;

struct TPreviewJob {
  QString path;
  // Fit: the picture is fitted into `box` (it may be enlarged). Otherwise it is shown at
  // `zoom` (1.0 = pixel for pixel).
  bool fit = false;
  QSize box;
  double zoom = 1.0;
  uint64_t generation = 0;
};

struct TPreviewPicture {
  TPreviewJob request;
  // Shared so the result can travel in a queued signal; the receiver takes the picture out.
  std::shared_ptr<std::unique_ptr<TPixelGraphic>> picture;
  int denominator = 1;   // the decode is 1/denominator of the picture in each direction
  bool hasInfo = false;  // the header could be read
  TFileInfo info;        // format, size and colours of the whole picture
};

// The decode size the request needs, for a picture of `full` pixels.
QSize PreviewDecodeSize(const TPreviewJob& request, QSize full);

class TPreviewDecoder : public QObject {
  Q_OBJECT

 public:
  explicit TPreviewDecoder(QObject* parent = nullptr);
  ~TPreviewDecoder() override;

  void SetDebounce(int milliseconds) { debounce_.setInterval(milliseconds); }
  // Starts after the debounce interval unless `now`.
  void Request(TPreviewJob request, bool now = false);
  // Forgets the pending request and stops the running decode.
  void Cancel();
  uint64_t Generation() const { return generation_; }
  bool Busy() const;

 signals:
  void Loaded(const qv::TPreviewPicture& result);

 private:
  void Submit();
  void Run();

  QTimer debounce_;
  TPreviewJob waiting_;  // GUI side, until the debounce ends
  uint64_t generation_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<TPreviewJob> job_;
  std::atomic<uint64_t> wanted_{0};  // the generation still wanted; older decodes stop
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qv

Q_DECLARE_METATYPE(qv::TPreviewPicture)
