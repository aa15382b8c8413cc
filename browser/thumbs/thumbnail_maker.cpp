/*
 * Turns one job into a cell picture. It first checks that the path is a regular file outside the
 * cache, then chooses a flavour from the cell size. It takes a fresh cached thumbnail, honours a
 * recorded failure, or decodes the file and writes the result or a failure mark back to the cache.
 * The thumbnail is then scaled to fit the cell according to the picture's own size. The cancel
 * flag is polled during the decode and checked again afterwards, so a cancelled job writes nothing
 * to the cache.
 */
#include "browser/thumbs/thumbnail_maker.h"

#include <sys/stat.h>

#include <cmath>
#include <exception>

#include <QFile>

#include "browser/grid/cell_layout.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/file_format.h"
#include "image/formats/shrink_on_load.h"
#include "platform/qimage_bridge.h"

namespace qv {

// If the fitted size equals the picture's size, the same image is returned unscaled.
QImage ScaleToThumbnail(const QImage& picture, int pixels) {
  QSize s = ThumbnailSize(QSize(pixels, pixels), picture.width(), picture.height());
  if (s == picture.size()) return picture;
  return picture.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

struct TDecoded {
  QImage thumbnail;
  QSize original;
};

TDecoded Decode(const QString& path, int pixels, const std::atomic<bool>* cancel) {
  const std::string name = QFile::encodeName(path).toStdString();
  TFileInfo info;
  // A width of zero or less, or a height of zero, counts as unreadable, and the empty result
  // becomes a failure in MakeThumbnail.
  if (!GetFileInfo(name, 0, info) || info.Info.Width <= 0 || info.Info.Height == 0) return {};
  // The height may be stored as a negative number; its absolute value is the picture's height.
  QSize original(info.Info.Width, std::abs(info.Info.Height));
  QSize wanted = ThumbnailSize(QSize(pixels, pixels), original.width(), original.height());
  TPixelGraphic graphic;
  graphic.ReadWarningAction = pgwaIgnore;
  // The loader's progress callback sets abort as soon as the flag is set, so a cancelled decode
  // stops partway.
  graphic.OnProgress = [cancel](TPixelGraphic*, int32_t, int32_t, bool& abort) {
    if (cancel && cancel->load(std::memory_order_relaxed)) abort = true;
  };
  LoadFromFileAtLeast(graphic, name, wanted.width(), wanted.height());
  // An aborted load returns nothing, so a partial picture is never scaled or stored.
  if (cancel && cancel->load()) return {};
  QImage full = ImageFromGraphic(graphic);
  if (full.isNull()) return {};
  // Other pixel formats are converted to RGB32 before smooth scaling; the result is finally
  // converted to RGB888, which drops any alpha.
  if (full.format() != QImage::Format_BGR888 && full.format() != QImage::Format_RGB32)
    full = full.convertToFormat(QImage::Format_RGB32);
  QImage thumb = full.size() == wanted
                     ? full
                     : full.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return {thumb.convertToFormat(QImage::Format_RGB888), original};
}

}  // namespace

TThumbnailResult MakeThumbnail(const TThumbnailCache& cache, const TThumbnailJob& job,
                               const std::atomic<bool>* cancel) {
  TThumbnailResult r;
  r.path = job.path;
  r.pictureArea = job.pictureArea;
  struct stat st {};
  // Only regular files: opening a FIFO would wait for a writer that never comes.
  if (::stat(QFile::encodeName(job.path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
      cache.Contains(job.path)) {
    r.failed = true;
    return r;
  }
  r.mtimeSeconds = int64_t(st.st_mtim.tv_sec);
  // The flavour follows the cell's longer side: a 200x150 area gives large (256 px), and a 100x80
  // area gives normal (128 px).
  const TThumbnailFlavour flavour =
      FlavourFor(std::max(job.pictureArea.width(), job.pictureArea.height()));
  QImage thumbnail;
  if (auto cached = cache.Lookup(job.path, r.mtimeSeconds, flavour)) {
    thumbnail = cached->image;
    // An entry without Width/Height keys falls back to the thumbnail's own size, which keeps the
    // cell from being enlarged beyond it.
    r.original = cached->original.isValid() ? cached->original : thumbnail.size();
    r.source = TThumbnailSource::tsCache;
  } else if (cache.HasFailure(job.path, r.mtimeSeconds)) {
    r.failed = true;
    return r;
  } else {
    TDecoded d;
    // A decoder exception is handled like an unreadable file: the empty result leads to a failure
    // mark, unless the job was cancelled.
    try {
      d = Decode(job.path, FlavourPixels(flavour), cancel);
    } catch (const std::exception&) {
      d = {};
    }
    // A cancelled job returns before any failure mark or store, with failed left false and no
    // picture.
    if (cancel && cancel->load()) return r;
    if (d.thumbnail.isNull()) {
      cache.StoreFailure(job.path, r.mtimeSeconds);
      r.failed = true;
      return r;
    }
    // A cache that cannot be written (read-only home, full disk) still gives a picture.
    cache.Store(job.path, r.mtimeSeconds, int64_t(st.st_size), flavour, d.thumbnail, d.original);
    thumbnail = d.thumbnail;
    r.original = d.original;
    r.source = TThumbnailSource::tsDecoded;
  }
  // The cell never shows the picture larger than it is, whatever size the thumbnail has.
  QSize cell = ThumbnailSize(job.pictureArea, r.original.width(), r.original.height());
  // When the original size is unknown or empty, the thumbnail's own size is used to fit the cell
  // instead.
  if (cell.isEmpty()) cell = ThumbnailSize(job.pictureArea, thumbnail.width(), thumbnail.height());
  r.picture = thumbnail.size() == cell
                  ? thumbnail
                  : thumbnail.scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return r;
}

}  // namespace qv
