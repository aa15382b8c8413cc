#include "platform/shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>

#include "platform/xdg_paths.h"

namespace qv {

bool StartProgram(const QString& program, const QStringList& arguments, QString* error) {
  if (program.isEmpty() || !QProcess::startDetached(program, arguments)) {
    if (error) *error = QStringLiteral("Cannot start %1").arg(program);
    return false;
  }
  return true;
}

QUrl UrlForOpen(const QString& target) {
  // Two letters at least before the colon, so nothing like "C:" passes for a scheme.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  if (scheme.match(target).hasMatch()) return QUrl(target, QUrl::StrictMode);
  return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

bool OpenWithDesktop(const QString& target, QString* error) {
  QUrl url = UrlForOpen(target);
  if (!url.isValid() || target.isEmpty()) {
    if (error) *error = QStringLiteral("Cannot open %1").arg(target);
    return false;
  }
  // Plugins without a desktop (offscreen, minimal) have no handler of their own.
  static const QStringList kNoDesktop{QStringLiteral("offscreen"), QStringLiteral("minimal")};
  if (!kNoDesktop.contains(QGuiApplication::platformName()) && QDesktopServices::openUrl(url)) return true;
  return StartProgram(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}, error);
}

namespace {

// Creates every missing folder of `path` with mode 0700; folders that exist are left as they are.
bool MakeFolders(const QString& path) {
  QString clean = QDir::cleanPath(path);
  for (qsizetype at = clean.indexOf('/', 1); at >= 0; at = clean.indexOf('/', at + 1))
    ::mkdir(QFile::encodeName(clean.left(at)).constData(), 0700);
  ::mkdir(QFile::encodeName(clean).constData(), 0700);
  return QFileInfo(clean).isDir();
}

QString Canonical(const QString& folder) {
  QString c = QFileInfo(folder).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

// The "files" folders a trashed file may land in: the home trash, and the trash folders at the
// top of the file's own mount (for files on another device than the home folder).
QStringList TrashFileFolders(const QString& homeTrash, const QString& path) {
  QString top = QStorageInfo(QFileInfo(path).absolutePath()).rootPath();
  if (top.endsWith('/')) top.chop(1);
  QString uid = QString::number(::getuid());
  return {Canonical(homeTrash + "/files"), Canonical(top + "/.Trash/" + uid + "/files"),
          Canonical(top + "/.Trash-" + uid + "/files")};
}

// Undoes a move that went somewhere other than a trash: the file goes back, the information
// file goes, and so do the folders the move made.
void PutBack(const QString& moved, const QString& path, const QStringList& madeIfMissing) {
  QFileInfo where(moved);
  QDir().rename(where.absoluteFilePath(), path);
  QDir files = where.absoluteDir();
  QString info = QDir::cleanPath(files.absolutePath() + "/../info");
  QFile::remove(info + '/' + where.fileName() + ".trashinfo");
  for (const QString& folder : {files.absolutePath(), info})
    if (madeIfMissing.contains(QDir::cleanPath(folder))) QDir().rmdir(folder);
}

bool MoveOneToTrash(const QString& path, const QString& homeTrash) {
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return false;
  const QStringList allowed = TrashFileFolders(homeTrash, path);
  // Qt without a usable trash folder moves into "files" and "info" under the current folder:
  // note which of those are missing now, to remove them again if that happens.
  QStringList missing;
  for (const char* name : {"files", "info"}) {
    QString folder = QDir::cleanPath(QDir::currentPath() + '/' + name);
    if (!QFileInfo::exists(folder)) missing << folder;
  }
  QString moved;
  if (!QFile::moveToTrash(path, &moved)) return false;
  if (allowed.contains(Canonical(QFileInfo(moved).absolutePath()))) return true;
  PutBack(moved, path, missing);
  return false;
}

}  // namespace

QStringList MoveToTrash(const QStringList& paths) {
  // A fresh account may have no data folder yet; Qt makes only the last level of the trash.
  const QString homeTrash = XdgDataHome() + "/Trash";
  MakeFolders(homeTrash + "/files");
  MakeFolders(homeTrash + "/info");
  QStringList failed;
  for (const QString& path : paths)
    if (!MoveOneToTrash(path, homeTrash)) failed << path;
  return failed;
}

}  // namespace qv
