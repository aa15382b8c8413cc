// The freedesktop thumbnail cache that file managers share: $XDG_CACHE_HOME/thumbnails, with
// "normal" (128 px) and "large" (256 px) PNG files named by the MD5 of the file's URI and
// carrying Thumb::URI and Thumb::MTime, so a changed file's thumbnail is known to be stale.
// A file that cannot be read is recorded under fail/ so it is not tried again while unchanged.
// Files are written to a temporary name and renamed, with mode 0600 in folders of mode 0700.
// Safe to use from several threads at once: every call works on its own files.
#pragma once

#include <cstdint>
#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

namespace qv {

enum class TThumbnailFlavour { tfNormal, tfLarge };

int FlavourPixels(TThumbnailFlavour flavour);  // 128 or 256
// The smallest flavour whose pictures cover `side` pixels.
TThumbnailFlavour FlavourFor(int side);

struct TCachedThumbnail {
  QImage image;
  QSize original;  // the picture's own size, from Thumb::Image::Width/Height; empty when unknown
};

class TThumbnailCache {
 public:
  // The root is $XDG_CACHE_HOME/thumbnails (or ~/.cache/thumbnails) unless given.
  explicit TThumbnailCache(const QString& root = DefaultRoot());
  static QString DefaultRoot();
  const QString& Root() const { return root_; }

  // "file:///..." with the path's bytes percent-encoded, as file managers name it.
  static QString UriOf(const QString& absolutePath);
  // MD5 of the URI in hex, plus ".png".
  static QString FileNameFor(const QString& uri);
  QString PathFor(const QString& absolutePath, TThumbnailFlavour flavour) const;
  QString FailPathFor(const QString& absolutePath) const;
  // True for files inside the cache itself, which are never thumbnailed.
  bool Contains(const QString& absolutePath) const;

  // The cached thumbnail when there is one for this URI and this modification time (whole
  // seconds); a stale or foreign entry gives nothing.
  std::optional<TCachedThumbnail> Lookup(const QString& absolutePath, int64_t mtimeSeconds,
                                         TThumbnailFlavour flavour) const;
  bool HasFailure(const QString& absolutePath, int64_t mtimeSeconds) const;

  bool Store(const QString& absolutePath, int64_t mtimeSeconds, int64_t fileSize,
             TThumbnailFlavour flavour, const QImage& thumbnail, QSize original,
             QString* error = nullptr) const;
  bool StoreFailure(const QString& absolutePath, int64_t mtimeSeconds,
                    QString* error = nullptr) const;

 private:
  bool WritePng(const QString& target, const QImage& image, QString* error) const;

  QString root_;
};

}  // namespace qv
