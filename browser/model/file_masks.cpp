/*
 * Turns the ";"-separated mask text into case-insensitive wildcard patterns that match the whole
 * name, and decides from the extension alone whether a file gets a thumbnail. It checks the
 * extension against the set of extensions of the registered readers.
 */
#include "browser/model/file_masks.h"

#include <QSet>

#include "image/formats/file_format.h"

namespace qv {

const char* const kDefaultFilter =
    "*.bmp;*.jpg;*.pcx;*.png;*.tga;*.tif;*.pgm;*.dib;*.ppm;*.pbm;*.rle;*.gif;*.webp;*.heic;*.heif;*.avif";

TFileMasks::TFileMasks(const QString& text) {
  // Empty and blank parts are dropped, so "*.bmp; ;*.jpg" gives two patterns.
  for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    QString mask = part.trimmed();
    if (mask.isEmpty()) continue;
    // File names hold no "/", so the path-aware conversion matches them as plain wildcards.
    patterns_ << QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                                    QRegularExpression::CaseInsensitiveOption);
  }
}

bool TFileMasks::Matches(const QString& fileName) const {
  if (patterns_.isEmpty()) return true;
  for (const QRegularExpression& rx : patterns_)
    if (rx.match(fileName).hasMatch()) return true;
  return false;
}

namespace {

const QSet<QString>& ReaderExtensions() {
  // Built once, on the first call, from the readers registered at that moment.
  static const QSet<QString> extensions = [] {
    QSet<QString> out;
    for (const auto& reader : ReaderList()) out.insert(QString::fromStdString(reader->Extension));
    return out;
  }();
  return extensions;
}

}  // namespace

bool HasReaderExtension(const QString& fileName) {
  qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A name ending in a dot ("a.") or with no dot has no extension.
  if (dot < 0 || dot + 1 >= fileName.size()) return false;
  return ReaderExtensions().contains(fileName.mid(dot + 1).toLower());
}

}  // namespace qv
