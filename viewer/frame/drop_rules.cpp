/*
 * Tests a file name against the readers' listed extensions, which are rebuilt on every call; only
 * the last suffix counts, and it is lower-cased first.
 */
#include "viewer/frame/drop_rules.h"

#include <QFileInfo>

#include "image/formats/file_format.h"

namespace qv {

QStringList ReadableExtensions() {
  QStringList out;
  for (const auto& r : ReaderList())
    if (r->Listed) out.append(QString::fromStdString(r->Extension).toLower());
  return out;
}

bool IsReadableImageName(const QString& fileName) {
  QString suffix = QFileInfo(fileName).suffix().toLower();
  // A name without a suffix fails before the list is built.
  return !suffix.isEmpty() && ReadableExtensions().contains(suffix);
}

}  // namespace qv
