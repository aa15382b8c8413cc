// The open and save dialogs' preview worker: reads a file's information and decodes a
// picture no larger than the preview frame (JPEG and WebP shrink while they decode) on a
// thread of its own, and posts both back. Starting again or cancelling stops the previous
// decode and waits for it, so only one file is ever being read.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

#include "image/core/types.h"

namespace qv {

struct TFileInfo;

// The four information lines of the preview: format, sub-format, details and the size line
// ("640x480x16.7M 24 bit", with ", <n>" for files of several images); a line the file has
// nothing for is empty, and the panel leaves it out.
QStringList PreviewInfoLines(const TFileInfo& info);

// The size a width x height picture is drawn at in a room of the given size: its own when it
// fits, else the largest size of the same aspect that fits (never below 1 x 1).
QSize FitPreviewSize(QSize picture, QSize room);

class TPreviewLoader : public QObject {
  Q_OBJECT

 public:
  explicit TPreviewLoader(QObject* parent = nullptr);
  ~TPreviewLoader() override;

  TStretchMode StretchMode = smPrecise;

  // Stops any earlier work, then reads `fileName` for a room of `room` pixels.
  void Start(const QString& fileName, QSize room);
  // Stops the running work and waits for it; nothing more is posted for it.
  void Cancel();
  bool Busy() const { return thread_.joinable() && !done_->load(); }

 signals:
  // valid is false for a file of no known format (then no picture follows).
  void InfoReady(const QString& fileName, bool valid, const QStringList& lines);
  void ProgressChanged(int step, int percent);
  void PictureReady(const QString& fileName, const QImage& picture);

 private:
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::shared_ptr<std::atomic<bool>> done_;
  uint64_t generation_ = 0;
};

}  // namespace qv
