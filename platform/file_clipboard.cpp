/*
 * Puts lists of files on the clipboard in the forms file managers use, reads them back, and
 * carries out a paste into a folder. PasteFiles chooses a free name for each item with FreeName,
 * then copies with CopyTree or moves with MoveItem. A move first tries a rename that refuses to
 * overwrite, and across file systems falls back to copy and delete. Failures are collected per
 * item rather than stopping the paste.
 */
#include "platform/file_clipboard.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace qv {

namespace {

const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCut = QStringLiteral("application/x-kde-cutselection");

// Paths reach the POSIX calls in the local 8-bit file-name encoding.
QByteArray Native(const QString& path) { return QFile::encodeName(path); }

bool Exists(const QString& path) {
  struct stat st {};
  // lstat rather than stat, so a dangling link still counts as a taken name.
  return ::lstat(Native(path).constData(), &st) == 0;
}

// "name.ext", else "name (copy).ext", "name (copy 2).ext", ... whichever is free.
QString FreeName(const QString& folder, const QString& fileName) {
  QString candidate = folder + '/' + fileName;
  if (!Exists(candidate)) return candidate;
  qsizetype dot = fileName.lastIndexOf('.');
  // ".bashrc" has its dot at 0 and keeps it whole, giving ".bashrc (copy)"; "a.tar.gz" splits at
  // the last dot, giving "a.tar (copy).gz".
  if (dot <= 0) dot = fileName.size();  // no extension, or a hidden file's leading dot
  QString base = fileName.left(dot), ext = fileName.mid(dot);
  for (int n = 1; n < 10000; ++n) {
    QString mark = n == 1 ? QStringLiteral(" (copy)") : QStringLiteral(" (copy %1)").arg(n);
    candidate = folder + '/' + base + mark + ext;
    if (!Exists(candidate)) return candidate;
  }
  // Empty when all 9,999 variants are taken; PasteFiles treats that as a failure.
  return QString();
}

// Copies a file, a link (as a link) or a folder with everything in it.
bool CopyTree(const QString& source, const QString& target) {
  struct stat st {};
  if (::lstat(Native(source).constData(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    // The link text is copied as it stands, up to 4095 bytes, and readlink adds no terminator, so
    // it is added below.
    char link[4096];
    ssize_t n = ::readlink(Native(source).constData(), link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    return ::symlink(link, Native(target).constData()) == 0;
  }
  if (S_ISREG(st.st_mode)) return QFile::copy(source, target);
  // Folders keep the source's permission bits; devices, pipes and sockets are refused. The first
  // entry that fails stops the copy, leaving any partial result for the caller.
  if (!S_ISDIR(st.st_mode) || ::mkdir(Native(target).constData(), st.st_mode & 07777) != 0) return false;
  const QStringList entries =
      QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QString& entry : entries)
    if (!CopyTree(source + '/' + entry, target + '/' + entry)) return false;
  return true;
}

bool RemoveTree(const QString& path) {
  QFileInfo info(path);
  // A link to a folder is removed as a link, never followed.
  if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
  return QFile::remove(path);
}

// Renames without ever replacing a file that appeared under the target name meanwhile.
bool RenameNoReplace(const QString& source, const QString& target) {
  QByteArray from = Native(source), to = Native(target);
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
  // Only "flag not supported" errors fall back; any other error, such as EEXIST, goes back with
  // errno intact for MoveItem to read.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on an existing name just the same.
  if (::link(from.constData(), to.constData()) == 0) return ::unlink(from.constData()) == 0;
  // link gives EPERM for a folder and EXDEV across file systems; both go on to a checked plain
  // rename.
  if (errno != EPERM && errno != EXDEV) return false;
  return !Exists(target) && ::rename(from.constData(), to.constData()) == 0;  // folders
}

bool MoveItem(const QString& source, const QString& target) {
  if (RenameNoReplace(source, target)) return true;
  // errno is the one left by the last failing call in RenameNoReplace.
  if (errno != EXDEV) return false;
  // Another file system: copy, and take the source away only when all of it arrived.
  if (!CopyTree(source, target)) {
    RemoveTree(target);
    return false;
  }
  return RemoveTree(source);
}

bool Inside(const QString& path, const QString& folder) {
  // The '/' check keeps "/a/bc" from counting as inside "/a/b".
  return path == folder || path.startsWith(folder + '/');
}

}  // namespace

QMimeData* MimeDataFromFiles(const QStringList& paths, TFileEffect effect) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  // The GNOME form is the word "cut" or "copy" followed by one encoded URL per line.
  QByteArray gnome = effect == TFileEffect::feCut ? "cut" : "copy";
  for (const QString& path : paths) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    urls << url;
    gnome += '\n' + url.toEncoded();
  }
  data->setUrls(urls);
  data->setData(kGnomeFiles, gnome);
  data->setData(kKdeCut, effect == TFileEffect::feCut ? "1" : "0");
  return data;
}

std::optional<TClipboardFiles> FilesFromMimeData(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  TClipboardFiles files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.paths << QDir::cleanPath(url.toLocalFile());
  if (files.paths.isEmpty()) return std::nullopt;
  // The GNOME mark decides first; without it the KDE flag does, and with neither the files count
  // as copied.
  if (data->hasFormat(kGnomeFiles))
    files.effect = data->data(kGnomeFiles).startsWith("cut") ? TFileEffect::feCut : TFileEffect::feCopy;
  else if (data->data(kKdeCut).startsWith('1'))
    files.effect = TFileEffect::feCut;
  return files;
}

TPasteResult PasteFiles(const TClipboardFiles& files, const QString& folder) {
  TPasteResult result;
  QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  for (const QString& source : files.paths) {
    QString from = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    QFileInfo info(from);
    bool sameFolder = info.absolutePath() == target;
    // Moving an item into its own folder would only rename it, so it is skipped and counted
    // neither as created nor as failed.
    if (files.effect == TFileEffect::feCut && sameFolder) continue;  // already there
    QString to = FreeName(target, info.fileName());
    // Inside(target, from) refuses a folder pasted into itself or below itself, which would copy
    // into its own copy.
    bool ok = Exists(from) && !to.isEmpty() && !Inside(target, from) &&
              (files.effect == TFileEffect::feCut ? MoveItem(from, to) : CopyTree(from, to));
    if (ok) {
      result.created << to;
    } else {
      // `to` was free when chosen, so what stands there now is a partial copy; MoveItem cleans up
      // after itself.
      if (files.effect == TFileEffect::feCopy && !to.isEmpty() && Exists(to)) RemoveTree(to);
      result.failed << source;
    }
  }
  return result;
}

void PutFilesOnClipboard(const QStringList& paths, TFileEffect effect) {
  QGuiApplication::clipboard()->setMimeData(MimeDataFromFiles(paths, effect));
}

bool ClipboardHasFiles() { return FilesFromMimeData(QGuiApplication::clipboard()->mimeData()).has_value(); }

TPasteResult PasteFilesFromClipboard(const QString& folder) {
  std::optional<TClipboardFiles> files = FilesFromMimeData(QGuiApplication::clipboard()->mimeData());
  if (!files) return {};
  TPasteResult result = PasteFiles(*files, folder);
  // The clipboard is emptied once anything moved, even when some items failed.
  if (files->effect == TFileEffect::feCut && !result.created.isEmpty()) QGuiApplication::clipboard()->clear();
  return result;
}

}  // namespace qv
