#include "platform/shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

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

QStringList MoveToTrash(const QStringList& paths) {
  QStringList failed;
  for (const QString& path : paths)
    if (!QFile::moveToTrash(path)) failed << path;
  return failed;
}

}  // namespace qv
