/*
 * Copies the help pages built into the program's resources into a folder under the user's data
 * home, then has the desktop open the copied index page. The home page is opened through the
 * desktop as well.
 */
#include "viewer/dialogs/help.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include "platform/shell.h"
#include "platform/xdg_paths.h"

namespace qv {

const char* const kHomePageUrl = "https://qvviewer.example.org/";

namespace {

const QString kShipped = QStringLiteral(":/help");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

QString HelpFolder() {
  return XdgDataHome() + QStringLiteral("/QvViewer/help");
}

QString InstallHelpPages(QString* error) {
  const QString folder = HelpFolder();
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("Cannot create the folder %1").arg(folder);
    return {};
  }
  int pages = 0;
  QDirIterator it(kShipped, QDir::Files);
  while (it.hasNext()) {
    QString source = it.next();
    QString target = folder + '/' + it.fileName();
    QByteArray bytes = ReadAll(source);
    ++pages;
    // An unchanged page is left alone but still counts as found.
    if (ReadAll(target) == bytes) continue;
    QSaveFile out(target);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old page as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
      if (error) *error = QStringLiteral("Cannot write %1").arg(target);
      return {};
    }
  }
  // No pages means the resource folder held no files.
  if (pages == 0) {
    if (error) *error = QStringLiteral("The help pages are missing from this build.");
    return {};
  }
  return folder + QStringLiteral("/index.html");
}

bool OpenHelp(QString* error) {
  QString index = InstallHelpPages(error);
  return !index.isEmpty() && OpenWithDesktop(index, error);
}

bool OpenHomePage(QString* error) {
  return OpenWithDesktop(QString::fromLatin1(kHomePageUrl), error);
}

}  // namespace qv
