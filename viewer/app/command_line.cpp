/*
 * Turns raw viewer arguments into absolute, cleaned paths. Each argument is trimmed of blanks and
 * control characters and resolved against the given folder. When there are several arguments and
 * none names an existing file, the untrimmed list joined by spaces is tried as one name.
 */
#include "viewer/app/command_line.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {

QString Trimmed(const QString& s) {
  int from = 0, to = s.size();
  while (from < to && (s[from].isSpace() || s[from].category() == QChar::Other_Control)) ++from;
  while (to > from && (s[to - 1].isSpace() || s[to - 1].category() == QChar::Other_Control)) --to;
  return s.mid(from, to - from);
}

QString Absolute(const QString& name, const QString& folder) {
  return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

bool IsFile(const QString& path) { return QFileInfo(path).isFile(); }

}  // namespace

QStringList FilesFromArguments(const QStringList& arguments, const QString& folder) {
  QStringList separate;
  for (const QString& a : arguments) {
    QString t = Trimmed(a);
    if (!t.isEmpty()) separate << Absolute(t, folder);
  }
  // Example: "my" and "photo.png", with neither an existing file, are tried as "my photo.png". A
  // single argument is never joined.
  if (separate.size() > 1 && std::none_of(separate.begin(), separate.end(), IsFile)) {
    QString joined = Absolute(Trimmed(arguments.join(' ')), folder);
    if (IsFile(joined)) return {joined};
  }
  return separate;
}

}  // namespace qv
