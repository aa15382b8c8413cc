// Makes the picture of one thumbnail cell: from the shared cache when it holds a fresh entry,
// else by a reduced decode of the file (JPEG DCT scaling), stored in the cache for next time.
// Runs on worker threads; touches nothing but its arguments and the cache's files.
#pragma once

#include <atomic>
#include <cstdint>

#include <QImage>
#include <QSize>
#include <QString>

#include "browser/thumbs/thumbnail_cache.h"

namespace qv {

struct TThumbnailJob {
  QString path;       // absolute
  QSize pictureArea;  // the cell's picture area; the result fits it, never enlarged
  uint64_t generation = 0;
};

enum class TThumbnailSource { tsNone, tsCache, tsDecoded };

struct TThumbnailResult {
  QString path;
  QSize pictureArea;
  QImage picture;  // scaled to the cell; null when the file could not be read
  QSize original;  // the picture's own size
  bool failed = false;
  TThumbnailSource source = TThumbnailSource::tsNone;
  int64_t mtimeSeconds = 0;
};

// `cancel` is polled while decoding; a cancelled job gives a result without picture that is
// neither a failure nor stored.
TThumbnailResult MakeThumbnail(const TThumbnailCache& cache, const TThumbnailJob& job,
                               const std::atomic<bool>* cancel = nullptr);

// The freedesktop thumbnail of a picture already in memory: fits `pixels` square, never enlarged.
QImage ScaleToThumbnail(const QImage& picture, int pixels);

}  // namespace qv
