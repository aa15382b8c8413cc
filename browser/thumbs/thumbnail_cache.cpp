/*
 * Reads and writes entries of the shared thumbnail cache. Each entry's path comes from the root, a
 * flavour folder and the MD5 of the file's URI. A lookup accepts an entry only when its embedded
 * URI and modification time match the file, so a stale or foreign entry reads as absent. Writes
 * encode the PNG in memory, write it to a temporary file in the target folder and rename it over
 * the entry. Failures go through the same writer, as a one-pixel mark under the fail folder.
 */
#include "browser/thumbs/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QUrl>

#include "platform/xdg_paths.h"

namespace qv {

namespace {

const char* const kSoftware = "QvBrowse";
// Failures are kept per program: another program may read a file we cannot.
const char* const kFailFolder = "fail/QvBrowse-5.1";

QString FlavourFolder(TThumbnailFlavour f) {
  // Any flavour other than tfLarge maps to "normal".
  return f == TThumbnailFlavour::tfLarge ? QStringLiteral("large") : QStringLiteral("normal");
}

}  // namespace

int FlavourPixels(TThumbnailFlavour flavour) {
  return flavour == TThumbnailFlavour::tfLarge ? 256 : 128;
}

// A side of exactly 128 still takes the normal flavour and 129 takes large; sides above 256 also
// take large and are scaled down later.
TThumbnailFlavour FlavourFor(int side) {
  return side <= 128 ? TThumbnailFlavour::tfNormal : TThumbnailFlavour::tfLarge;
}

// cleanPath removes a trailing slash, so "/x/thumbnails/" and "/x/thumbnails" give the same root
// for PathFor and for the prefix test in Contains.
TThumbnailCache::TThumbnailCache(const QString& root) : root_(QDir::cleanPath(root)) {}

QString TThumbnailCache::DefaultRoot() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  // An unset, empty or relative XDG_CACHE_HOME is ignored, so the root falls back to
  // ~/.cache/thumbnails.
  if (!QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
  return base + QStringLiteral("/thumbnails");
}

QString TThumbnailCache::UriOf(const QString& absolutePath) {
  return QString::fromLatin1(QUrl::fromLocalFile(absolutePath).toEncoded(QUrl::FullyEncoded));
}

QString TThumbnailCache::FileNameFor(const QString& uri) {
  // The URI is hashed as UTF-8 bytes; the hex digest is 32 characters, so a name is 32 characters
  // plus ".png".
  QByteArray md5 = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5);
  return QString::fromLatin1(md5.toHex()) + QStringLiteral(".png");
}

QString TThumbnailCache::PathFor(const QString& absolutePath, TThumbnailFlavour flavour) const {
  return root_ + QLatin1Char('/') + FlavourFolder(flavour) + QLatin1Char('/') +
         FileNameFor(UriOf(absolutePath));
}

QString TThumbnailCache::FailPathFor(const QString& absolutePath) const {
  return root_ + QLatin1Char('/') + QLatin1String(kFailFolder) + QLatin1Char('/') +
         FileNameFor(UriOf(absolutePath));
}

bool TThumbnailCache::Contains(const QString& absolutePath) const {
  // The slash is appended so that "/x/thumbnails2/a.png" is not taken as inside the root
  // "/x/thumbnails".
  return absolutePath.startsWith(root_ + QLatin1Char('/'));
}

namespace {

// The keys are read from the decoded image: QImageReader's own text lookup splits keys at
// the first ":", which "Thumb::URI" contains. Entries are small, so decoding first is cheap.
std::optional<TCachedThumbnail> ReadEntry(const QString& file, const QString& uri, int64_t mtime) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link in place of an entry, or any non-regular file,
  // reads as no entry.
  if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  // A cache entry far larger than any thumbnail is not one of ours.
  if (st.st_size > (qint64(8) << 20)) return std::nullopt;
  QImageReader reader(file, "png");
  TCachedThumbnail out;
  // The whole PNG is decoded here, and its text keys are read from the decoded image afterwards.
  if (!reader.read(&out.image) || out.image.isNull()) return std::nullopt;
  // An entry for another URI under the same name is treated as absent.
  if (out.image.text(QStringLiteral("Thumb::URI")) != uri) return std::nullopt;
  bool ok = false;
  qint64 stored = out.image.text(QStringLiteral("Thumb::MTime")).toLongLong(&ok);
  // A missing or unparsable MTime counts as a mismatch, as does any other value, so a changed
  // file's old entry is never returned.
  if (!ok || stored != mtime) return std::nullopt;
  int w = out.image.text(QStringLiteral("Thumb::Image::Width")).toInt();
  int h = out.image.text(QStringLiteral("Thumb::Image::Height")).toInt();
  // The original size is set only when both dimensions are positive; otherwise it stays invalid
  // and the caller chooses a fallback.
  if (w > 0 && h > 0) out.original = QSize(w, h);
  return out;
}

}  // namespace

std::optional<TCachedThumbnail> TThumbnailCache::Lookup(const QString& absolutePath,
                                                        int64_t mtimeSeconds,
                                                        TThumbnailFlavour flavour) const {
  return ReadEntry(PathFor(absolutePath, flavour), UriOf(absolutePath), mtimeSeconds);
}

bool TThumbnailCache::HasFailure(const QString& absolutePath, int64_t mtimeSeconds) const {
  return ReadEntry(FailPathFor(absolutePath), UriOf(absolutePath), mtimeSeconds).has_value();
}

bool TThumbnailCache::WritePng(const QString& target, const QImage& image, QString* error) const {
  QString folder = QFileInfo(target).absolutePath();
  // When the folder cannot be prepared, nothing is written and the helper's error is returned.
  if (!EnsurePrivateFolderPath(folder, error)) return false;
  // The image is encoded before any file is created, so a failed encode leaves the cache folder
  // untouched.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
      if (error) *error = writer.errorString();
      return false;
    }
  }
  // A private temporary name in the same folder, then one rename: a reader sees the old
  // entry or the new one, never half a file.
  QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.qvbrowse-XXXXXX"));
  // mkstemp replaces the XXXXXX in place and opens the file exclusively; the leading dot keeps the
  // temporary out of plain directory listings.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    if (error) *error = QStringLiteral("Cannot create a file in %1").arg(folder);
    return false;
  }
  ::fchmod(fd, 0600);
  qsizetype done = 0;
  // write may accept fewer bytes than asked, so the loop continues from where it stopped; an error
  // or a zero write ends it early, and the size check below then reports a failure.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0) break;
    done += n;
  }
  bool ok = done == bytes.size() && ::close(fd) == 0;
  // rename replaces an existing entry in one step because the temporary is in the same folder as
  // the target.
  if (ok) ok = ::rename(temp.constData(), QFile::encodeName(target).constData()) == 0;
  if (!ok) {
    ::unlink(temp.constData());
    if (error) *error = QStringLiteral("Cannot write %1").arg(target);
  }
  return ok;
}

bool TThumbnailCache::Store(const QString& absolutePath, int64_t mtimeSeconds, int64_t fileSize,
                            TThumbnailFlavour flavour, const QImage& thumbnail, QSize original,
                            QString* error) const {
  QImage image = thumbnail;
  // These text keys go into the PNG and are what ReadEntry later checks; Thumb::Size is written
  // but is never compared on reading.
  image.setText(QStringLiteral("Thumb::URI"), UriOf(absolutePath));
  image.setText(QStringLiteral("Thumb::MTime"), QString::number(mtimeSeconds));
  image.setText(QStringLiteral("Thumb::Size"), QString::number(fileSize));
  if (original.isValid()) {
    image.setText(QStringLiteral("Thumb::Image::Width"), QString::number(original.width()));
    image.setText(QStringLiteral("Thumb::Image::Height"), QString::number(original.height()));
  }
  image.setText(QStringLiteral("Software"), QString::fromLatin1(kSoftware));
  return WritePng(PathFor(absolutePath, flavour), image, error);
}

bool TThumbnailCache::StoreFailure(const QString& absolutePath, int64_t mtimeSeconds,
                                   QString* error) const {
  // The mark is a valid one-pixel image, so ReadEntry accepts it and HasFailure can find it; it
  // carries no Width or Height keys.
  QImage mark(1, 1, QImage::Format_ARGB32);
  mark.fill(Qt::transparent);
  mark.setText(QStringLiteral("Thumb::URI"), UriOf(absolutePath));
  mark.setText(QStringLiteral("Thumb::MTime"), QString::number(mtimeSeconds));
  mark.setText(QStringLiteral("Software"), QString::fromLatin1(kSoftware));
  return WritePng(FailPathFor(absolutePath), mark, error);
}

}  // namespace qv
