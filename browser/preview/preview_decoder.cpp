/*
 * Works out the decode size a preview needs and runs decodes on one long-lived worker. Request
 * stamps each request with a rising generation and marks it wanted. After the debounce, Submit
 * puts it in the single job slot and wakes Run. A newer Submit overwrites a job not yet taken. Run
 * decodes while checking that its generation is still wanted, and emits Loaded only if it is. The
 * mutex guards the slot and the running and stopping flags; wanted_ is atomic so the progress
 * callback reads it without the lock.
 */
#include "browser/preview/preview_decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include <QFile>

#include "image/core/pixel_graphic.h"
#include "image/formats/shrink_on_load.h"

namespace qv {

QSize PreviewDecodeSize(const TPreviewJob& request, QSize full) {
  if (full.isEmpty()) return full;
  double scale = request.zoom;
  if (request.fit) {
    if (request.box.isEmpty()) return full;
    scale = std::min(double(request.box.width()) / full.width(),
                     double(request.box.height()) / full.height());
  }
  // Enlargement and scales of zero or less decode the whole picture. Example: 4000x3000 fitted
  // into 800x600 gives scale 0.2 and a decode of 800x600; zoom 1.5 gives the full 4000x3000.
  if (scale >= 1.0 || scale <= 0) return full;
  // Rounding up keeps the decode at least as large as the view needs, and never below one pixel.
  return QSize(std::max(1, int(std::ceil(full.width() * scale))),
               std::max(1, int(std::ceil(full.height() * scale))));
}

TPreviewDecoder::TPreviewDecoder(QObject* parent) : QObject(parent) {
  qRegisterMetaType<qv::TPreviewPicture>();
  debounce_.setSingleShot(true);
  debounce_.setInterval(120);
  connect(&debounce_, &QTimer::timeout, this, &TPreviewDecoder::Submit);
  thread_ = std::thread([this] { Run(); });
}

TPreviewDecoder::~TPreviewDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Generations start at 1, so a wanted_ of 0 matches no request; a decode under way aborts at
    // its next progress call.
    job_.reset();
    wanted_ = 0;
  }
  wake_.notify_all();
  thread_.join();
}

void TPreviewDecoder::Request(TPreviewJob request, bool now) {
  request.generation = ++generation_;
  wanted_ = request.generation;  // a decode under way for an older request stops now
  waiting_ = std::move(request);
  if (now) {
    debounce_.stop();
    Submit();
  } else {
    debounce_.start();
  }
}

void TPreviewDecoder::Cancel() {
  debounce_.stop();
  ++generation_;
  wanted_ = generation_;
  std::lock_guard<std::mutex> lock(mutex_);
  job_.reset();
}

bool TPreviewDecoder::Busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return debounce_.isActive() || job_.has_value() || running_;
}

void TPreviewDecoder::Submit() {
  // Cancel raises generation_ without touching waiting_, so a cancelled request no longer matches
  // and is not queued.
  if (waiting_.generation != generation_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = waiting_;
  }
  wake_.notify_all();
}

namespace {

bool IsRegularFile(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void TPreviewDecoder::Run() {
  for (;;) {
    TPreviewJob request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || job_.has_value(); });
      if (stopping_) return;
      request = std::move(*job_);
      job_.reset();
      running_ = true;
    }
    TPreviewPicture result;
    result.request = request;
    const uint64_t generation = request.generation;
    auto stale = [this, generation] { return wanted_.load() != generation; };
    // Only regular files are opened: a FIFO named like a picture would block the decode.
    if (IsRegularFile(request.path)) {
      const std::string name = QFile::encodeName(request.path).toStdString();
      try {
        // The header is read first so a request that went stale meanwhile skips the decode itself.
        result.hasInfo = GetFileInfo(name, 0, result.info);
        if (result.hasInfo && !stale()) {
          QSize full(result.info.Info.Width, std::abs(result.info.Info.Height));
          QSize wanted = PreviewDecodeSize(request, full);
          auto picture = std::make_unique<TPixelGraphic>();
          picture->ReadWarningAction = pgwaIgnore;
          // The decode aborts at its next progress call once a newer request exists. The callback
          // refers to stale on this frame, so it is removed right after the decode.
          picture->OnProgress = [&stale](TPixelGraphic*, int32_t, int32_t, bool& abort) {
            if (stale()) abort = true;
          };
          result.denominator = LoadFromFileAtLeast(*picture, name, wanted.width(), wanted.height());
          picture->OnProgress = nullptr;
          // A decode that produced nothing leaves picture null, and the pane then clears the
          // preview.
          if (!picture->Empty() && !stale())
            result.picture = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(picture));
        }
      } catch (const std::exception&) {
        result.picture.reset();  // a broken file shows an empty preview
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
      // A stop that came during the decode ends the thread without emitting.
      if (stopping_) return;
    }
    // Emitted from the worker, the signal reaches a receiver in the GUI thread as a queued call,
    // which is why TPreviewPicture is registered in the constructor.
    if (!stale()) emit Loaded(result);
  }
}

}  // namespace qv
