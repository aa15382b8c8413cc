/*
 * Decodes the pictures of a print job on a small pool of worker threads. MakePrintPicture turns
 * one file into an upright RGB image exactly the size it is drawn in its cell. TPrintPictures
 * hands out files in list order to its workers, which store each result in a map keyed by list
 * index and then emit Ready. The owner calls Start once, then Take for the index it needs next.
 * Each Take frees room under the `ahead` bound, so a waiting worker can begin another file. The
 * map and every counter are guarded by one mutex and one condition variable.
 */
#include "browser/print/print_pictures.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include <QFile>

#include "browser/print/print_layout.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/file_format.h"
#include "image/formats/shrink_on_load.h"
#include "image/view/qt_canvas.h"

namespace qv {

TPrintPicture MakePrintPicture(const QString& path, QSize cell, const std::atomic<bool>* cancel) {
  TPrintPicture out;
  struct stat st {};
  // Only regular files: a FIFO named like a picture would wait for a writer for ever.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = QStringLiteral("Not a readable file.");
    return out;
  }
  const std::string name = QFile::encodeName(path).toStdString();
  TFileInfo info;
  if (!GetFileInfo(name, 0, info)) {
    out.error = QStringLiteral("Not a picture of a known format.");
    return out;
  }
  // The height can come back negative, and only its magnitude is used as the size.
  out.original = QSize(info.Info.Width, std::abs(info.Info.Height));
  const QSize drawn = PictureSize(out.original.width(), out.original.height(), cell);
  // PictureSize fits the original into the cell. A zero width or height here leaves nothing to
  // draw, so the file is reported as a failure.
  if (drawn.isEmpty()) {
    out.error = QStringLiteral("The picture has no pixels.");
    return out;
  }
  try {
    TPixelGraphic graphic;
    graphic.ReadWarningAction = pgwaIgnore;
    // Polling the flag from the progress callback lets a cancelled job abort in the middle of a
    // decode. A relaxed load is enough for a flag that is only polled.
    graphic.OnProgress = [cancel](TPixelGraphic*, int32_t, int32_t, bool& abort) {
      if (cancel && cancel->load(std::memory_order_relaxed)) abort = true;
    };
    // The load can come back larger than `drawn`, which the scaling below corrects.
    LoadFromFileAtLeast(graphic, name, drawn.width(), drawn.height());
    graphic.OnProgress = nullptr;
    // A cancelled load returns with neither a picture nor an error. The worker discards the result
    // anyway once it sees cancel_.
    if (cancel && cancel->load()) return out;
    if (graphic.Empty()) {
      out.error = QStringLiteral("The picture could not be read.");
      return out;
    }
    // The buffer itself, bottom row first: scaled, then stood upright, both on the small copy.
    QImage wrapped = WrapBottomUp(graphic);
    if (wrapped.isNull()) {
      out.error = QStringLiteral("The picture could not be prepared.");
      return out;
    }
    // When the sizes already match, copy() gives the result pixels of its own. Without it the
    // image would point into the graphic's buffer, which is freed at the end of the try block.
    QImage scaled = wrapped.size() == drawn
                        ? wrapped.copy()
                        : wrapped.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Opaque RGB: the PDF writer stores it compressed as JPEG.
    out.picture = scaled.convertToFormat(QImage::Format_RGB888).mirrored(false, true);
  } catch (const std::exception& e) {
    // Any partial image is dropped, so the cell is drawn as a failure carrying the exception's
    // message.
    out.picture = QImage();
    out.error = QString::fromStdString(e.what());
  }
  return out;
}

// Both counts are raised to at least 1, so a zero or negative value still gives one worker and
// room for one waiting picture.
TPrintPictures::TPrintPictures(QStringList files, QSize cell, int threads, int ahead,
                               QObject* parent)
    : QObject(parent),
      files_(std::move(files)),
      cell_(cell),
      threadCount_(std::max(1, threads)),
      ahead_(std::max(1, ahead)) {}

// stopping_ is set under the lock and then every worker is woken. A worker that is waiting returns
// at once. A worker that is decoding is stopped by cancel_ through the progress callback and exits
// when it sees stopping_, without touching done_. The joins therefore end promptly.
TPrintPictures::~TPrintPictures() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    cancel_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TPrintPictures::Start() {
  // Start does nothing once workers exist.
  if (!threads_.empty()) return;
  for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Run(); });
}

void TPrintPictures::Cancel() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancel_ = true;
    // Moving next_ past the end stops workers from taking new files, and the finished results are
    // dropped. A decode that finishes later sees cancel_ and throws its result away.
    next_ = int(files_.size());
    done_.clear();
  }
  wake_.notify_all();
}

std::optional<TPrintPicture> TPrintPictures::Take(int index) {
  std::optional<TPrintPicture> out;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = done_.find(index);
    if (it == done_.end()) return std::nullopt;
    out = std::move(it->second);
    done_.erase(it);
    ++taken_;
  }
  // The notify comes after unlocking. Removing one entry lowers done_.size(), which can let a
  // worker under the `ahead` bound start.
  wake_.notify_all();
  return out;
}

int TPrintPictures::Waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(done_.size());
}

int TPrintPictures::MostWaiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mostWaiting_;
}

void TPrintPictures::Run() {
  for (;;) {
    int index = -1;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // A worker starts a file only while the pictures finished or under way stay within
      // `ahead` of the page.
      wake_.wait(lock, [this] {
        // Example with ahead_ 10: if 7 pictures are done and 3 are in flight, 10 < 10 fails and
        // the worker waits. After one Take, 9 < 10 holds and one worker proceeds.
        return stopping_ || (next_ < int(files_.size()) && int(done_.size()) + inFlight_ < ahead_);
      });
      if (stopping_) return;
      index = next_++;
      ++inFlight_;
    }
    // The decode runs without the lock, so other workers and Take are never held up by it.
    TPrintPicture picture = MakePrintPicture(files_[index], cell_, &cancel_);
    picture.index = index;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --inFlight_;
      if (stopping_) return;
      // After a cancel the picture is discarded, and the worker loops back to sleep, because next_
      // is already at the end.
      if (cancel_) continue;
      done_[index] = std::move(picture);
      mostWaiting_ = std::max(mostWaiting_, int(done_.size()));
    }
    // Ready is emitted on the worker thread after the lock is released. The receiver's connection
    // decides where the slot runs, and the job uses a queued connection.
    emit Ready(index);
  }
}

}  // namespace qv
