/*
 * Formats the preview's information lines, fits sizes into the preview room and runs the preview
 * worker. Start cancels and joins any earlier thread, gives the new one fresh cancel and done
 * flags and captures the current generation. Every result is posted to the GUI thread through a
 * queued call that runs only if that generation is still current, so Cancel's increment silences
 * late posts. The worker posts the information first, then decodes for the fitted size, stretches
 * down when the decoded picture is still larger, and posts a top-down RGB32 image.
 */
#include "image/view/preview_loader.h"

#include <QMetaObject>
#include <chrono>
#include <exception>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/file_format.h"
#include "image/formats/shrink_on_load.h"
#include "image/view/qt_canvas.h"

namespace qv {

QStringList PreviewInfoLines(const TFileInfo& info) {
  const TImageInfo& i = info.Info;
  QString size = QStringLiteral("%1x%2x%3 %4 %5")
                     .arg(i.Width)
                     .arg(i.Height)
                     .arg(QString::fromStdString(i.Colors))
                     .arg(i.BitCount)
                     .arg(QString::fromStdString(GetMessage(24)));
  // The image count is added only when the file holds more than one.
  if (i.ImageCount > 1) size += QStringLiteral(", %1").arg(i.ImageCount);
  return {QString::fromStdString(info.FormatName), QString::fromStdString(i.SubFormat),
          QString::fromStdString(i.Details), size};
}

QSize FitPreviewSize(QSize picture, QSize room) {
  const int w = picture.width(), h = picture.height();
  const int aw = room.width(), ah = room.height();
  // Zero or negative sides are returned clamped to 0, unscaled.
  if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0) return QSize(std::max(w, 0), std::max(h, 0));
  if (w <= aw && h <= ah) return picture;
  // Compared across multiplied sides, so no rounding decides which side is bound.
  if (int64_t(aw) * h >= int64_t(ah) * w)
    return QSize(std::max<int64_t>(1, std::min<int64_t>(int64_t(ah) * w / h, w)), ah);
  // 400x100 in 200x200: 200*100 < 200*400, so width binds and the result is 200x50.
  return QSize(aw, std::max<int64_t>(1, std::min<int64_t>(int64_t(aw) * h / w, h)));
}

TPreviewLoader::TPreviewLoader(QObject* parent)
    : QObject(parent),
      cancel_(std::make_shared<std::atomic<bool>>(false)),
      done_(std::make_shared<std::atomic<bool>>(true)) {}

TPreviewLoader::~TPreviewLoader() {
  Cancel();
}

void TPreviewLoader::Cancel() {
  // The generation goes up first, so posts already queued for the old work are dropped when they
  // run.
  ++generation_;
  cancel_->store(true);
  // The worker sees the flag at its next check; join waits until it has returned.
  if (thread_.joinable()) thread_.join();
}

void TPreviewLoader::Start(const QString& fileName, QSize room) {
  Cancel();
  // Fresh flags, so the new worker starts uncancelled; it holds its own shared copies, so a later
  // Start replacing these members does not affect it.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  done_ = std::make_shared<std::atomic<bool>>(false);
  const uint64_t generation = generation_;
  auto cancel = cancel_;
  auto done = done_;
  const TStretchMode mode = StretchMode;
  // Posts to the GUI thread; dropped there when a newer start or a cancel came first.
  auto post = [this, generation](auto f) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, f] {
          // Compared on the GUI thread, where generation_ is changed.
          if (generation == generation_) f();
        },
        Qt::QueuedConnection);
  };
  thread_ = std::thread([=, this] {
    const std::string name = fileName.toStdString();
    TFileInfo info;
    bool valid = GetFileInfo(name, 0, info);
    QStringList lines = valid ? PreviewInfoLines(info) : QStringList();
    post([this, fileName, valid, lines] { emit InfoReady(fileName, valid, lines); });
    // done is set on every exit path, so Busy turns false.
    if (!valid || cancel->load()) return done->store(true);
    try {
      TPixelGraphic picture;
      picture.ReadWarningAction = pgwaIgnore;  // no message box on a worker
      picture.FastRead = true;
      int lastPercent = -1;
      auto lastPost = std::chrono::steady_clock::now();
      picture.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
        // Cancelling aborts the decode through the progress callback.
        abort = cancel->load();
        if (max <= 0) return;
        int percent = int(int64_t(step) * 100 / max);
        auto now = std::chrono::steady_clock::now();
        // Posts only a new percent, and only after 100 ms or on entering a new band of 16: 10 to
        // 12 within 50 ms is skipped, 15 to 16 is posted.
        if (percent == lastPercent ||
            (now - lastPost < std::chrono::milliseconds(100) && percent / 16 == lastPercent / 16))
          return;
        lastPercent = percent;
        lastPost = now;
        post([this, percent] { emit ProgressChanged(1, percent); });
      };
      QSize want = FitPreviewSize(QSize(info.Info.Width, info.Info.Height), room);
      LoadFromFileAtLeast(picture, name, want.width(), want.height());
      picture.OnProgress = nullptr;
      if (cancel->load()) return done->store(true);
      TPixelGraphic fitted;
      TPixelGraphic* shown = &picture;
      QSize fit = FitPreviewSize(QSize(picture.Width(), picture.Height()), room);
      // The stretch is reported as step 2 at 0 %.
      if (fit != QSize(picture.Width(), picture.Height())) {
        post([this] { emit ProgressChanged(2, 0); });
        fitted.SetSize(fit.width(), fit.height(), 3);
        fitted.StretchMode = mode;
        fitted.StretchFrom(picture);
        shown = &fitted;
      }
      // mirrored yields a top-down image owning its pixels, so it outlives picture and fitted.
      QImage image =
          WrapBottomUp(*shown).convertToFormat(QImage::Format_RGB32).mirrored(false, true);
      if (!cancel->load()) post([this, fileName, image] { emit PictureReady(fileName, image); });
    } catch (const std::exception&) {
      // A file that cannot be shown shows no picture; its information lines stay.
    }
    done->store(true);
  });
}

}  // namespace qv
