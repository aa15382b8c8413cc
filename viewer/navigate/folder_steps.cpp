/*
 * Lists a folder's picture files and finds a file's neighbour among them in natural name order.
 * PicturesInFolder filters by lower-cased extension, sorts the bare names naturally, then makes
 * them absolute paths. PictureAtStep builds that list afresh on every call and, for Next and
 * Previous, compares names instead of looking the file up in the list.
 */
#include "viewer/navigate/folder_steps.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/natural_sort.h"
#include "viewer/frame/drop_rules.h"

namespace qv {

QStringList PicturesInFolder(const QString& folder) {
  // The same rule as IsReadableImageName, with the readers' list made once for the folder.
  const QStringList readable = ReadableExtensions();
  QStringList names;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
  for (const QFileInfo& e : entries) {
    const QString suffix = e.suffix().toLower();
    // Files without an extension are skipped. "PHOTO.JPG" is tested as "jpg".
    if (!suffix.isEmpty() && readable.contains(suffix)) names.append(e.fileName());
  }
  // The bare names are sorted, so the folder part of the path cannot affect the order.
  std::sort(names.begin(), names.end(), NaturalLess);
  QStringList out;
  out.reserve(names.size());
  const QDir dir(folder);
  for (const QString& n : names) out.append(dir.absoluteFilePath(n));
  return out;
}

QString PictureAtStep(const QString& fileName, TFolderStep step) {
  if (fileName.isEmpty()) return {};
  const QFileInfo info(fileName);
  const QStringList pictures = PicturesInFolder(info.absolutePath());
  if (pictures.isEmpty()) return {};
  const QString self = info.absoluteFilePath();
  switch (step) {
    case TFolderStep::First:
      // Empty when the file already is the first picture, so the caller can report that there is
      // nothing further.
      return pictures.first() == self ? QString() : pictures.first();
    case TFolderStep::Last:
      return pictures.last() == self ? QString() : pictures.last();
    // Example: with img2, img5 and img10 listed and img3 deleted, Next gives img5 and Previous
    // gives img2.
    case TFolderStep::Next:
      for (const QString& p : pictures)
        if (NaturalCompare(QFileInfo(p).fileName(), info.fileName()) > 0) return p;
      return {};
    case TFolderStep::Previous:
      for (auto it = pictures.crbegin(); it != pictures.crend(); ++it)
        if (NaturalCompare(QFileInfo(*it).fileName(), info.fileName()) < 0) return *it;
      return {};
  }
  return {};
}

}  // namespace qv
