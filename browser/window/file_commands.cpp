/*
 * Carries out the browser's file commands on a TFileCommandContext. Targets turns the context into
 * a path list: the selection for ftFiles, the folder for ftFolder, otherwise nothing. Cut, copy
 * and properties share that list. Paste and delete use the platform clipboard and trash helpers
 * and report failures in a message box parented to c.parent, listing at most ten paths.
 */
#include "browser/window/file_commands.h"

#include <sys/stat.h>

#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>

#include "image/formats/file_format.h"
#include "platform/file_clipboard.h"
#include "platform/shell.h"

namespace qv {

namespace {

const QString kTitle = QStringLiteral("QvBrowser");

QStringList Targets(const TFileCommandContext& c) {
  if (c.target == TFileTarget::ftFiles) return c.files;
  // An ftFolder context with an empty folder yields no paths, so the commands do nothing.
  if (c.target == TFileTarget::ftFolder && !c.folder.isEmpty()) return {c.folder};
  return {};
}

bool Put(const TFileCommandContext& c, TFileEffect effect) {
  QStringList paths = Targets(c);
  // False tells the caller nothing was put on the clipboard.
  if (paths.isEmpty()) return false;
  PutFilesOnClipboard(paths, effect);
  return true;
}

QString Listing(const QStringList& paths) {
  // With 12 paths the text is the first 10 lines followed by "...".
  QStringList shown = paths.mid(0, 10);
  if (paths.size() > shown.size()) shown << QStringLiteral("...");
  return shown.join(QLatin1Char('\n'));
}

}  // namespace

bool CutFiles(const TFileCommandContext& c) {
  return Put(c, TFileEffect::feCut);
}
bool CopyFiles(const TFileCommandContext& c) {
  return Put(c, TFileEffect::feCopy);
}

QStringList PasteFiles(const TFileCommandContext& c) {
  // Without a target folder paste returns nothing and shows no message.
  if (c.folder.isEmpty()) return {};
  if (!ClipboardHasFiles()) {
    QMessageBox::information(c.parent, kTitle,
                             QStringLiteral("The clipboard holds no files to paste."));
    return {};
  }
  TPasteResult r = PasteFilesFromClipboard(c.folder);
  if (!r.failed.isEmpty())
    QMessageBox::warning(c.parent, kTitle,
                         QStringLiteral("These files could not be pasted into %1:\n\n%2")
                             .arg(c.folder, Listing(r.failed)));
  // The created paths are returned even when some files failed.
  return r.created;
}

QStringList DeleteFiles(const TFileCommandContext& c) {
  // Only a file selection is trashed; a folder target is never deleted here.
  if (c.target != TFileTarget::ftFiles || c.files.isEmpty()) return {};
  QStringList failed = MoveToTrash(c.files);
  if (!failed.isEmpty())
    QMessageBox::warning(
        c.parent, kTitle,
        QStringLiteral("These files could not be moved to the trash:\n\n%1").arg(Listing(failed)));
  return failed;
}

void ShowProperties(const TFileCommandContext& c) {
  QStringList paths = Targets(c);
  if (paths.isEmpty()) return;
  QStringList lines;
  // At most the first five targets are described.
  for (const QString& p : paths.mid(0, 5)) {
    QFileInfo info(p);
    QString line =
        QStringLiteral("%1\nFolder: %2\nSize: %3\nModified: %4")
            .arg(info.fileName(), info.absolutePath(),
                 QLocale().formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat),
                 QLocale().toString(info.lastModified(), QLocale::LongFormat));
    struct stat st {};
    TFileInfo image;
    // Only regular files are read, and only their header.
    if (::stat(QFile::encodeName(p).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        GetFileInfo(QFile::encodeName(p).toStdString(), 0, image))
      line += QStringLiteral("\nImage: %1 x %2, %3, %4")
                  .arg(image.Info.Width)
                  .arg(std::abs(image.Info.Height))
                  .arg(QString::fromStdString(image.Info.Colors),
                       QString::fromStdString(image.FormatName));
    lines << line;
  }
  QMessageBox::information(c.parent, QStringLiteral("Properties"),
                           lines.join(QStringLiteral("\n\n")));
}

void FindFiles(const TFileCommandContext& c) {
  QString folder = c.folder.isEmpty() ? QDir::homePath() : c.folder;
  struct Tool {
    const char* program;
    QStringList arguments;
  };
  const Tool tools[] = {{"catfish", {QStringLiteral("--path=") + folder}},
                        {"gnome-search-tool", {QStringLiteral("--path=") + folder}},
                        {"kfind", {folder}},
                        {"searchmonkey", {}}};
  // Tools are tried in table order. The first executable found is started, and if it fails to
  // start the error is shown and no later tool is tried.
  for (const Tool& t : tools) {
    QString program = QStandardPaths::findExecutable(QString::fromLatin1(t.program));
    if (program.isEmpty()) continue;
    QString error;
    if (StartProgram(program, t.arguments, &error)) return;
    QMessageBox::warning(c.parent, kTitle,
                         QStringLiteral("Cannot start %1.\n\n%2").arg(program, error));
    return;
  }
  QMessageBox::information(
      c.parent, kTitle,
      QStringLiteral("No file search program was found (catfish, gnome-search-tool or kfind)."));
}

}  // namespace qv
