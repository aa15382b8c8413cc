/*
 * Starts the viewer program found beside the browser's own executable, opens the bundled help file
 * and the home page with the desktop's handler, and shows the About box. The Run and Show
 * functions wrap the lower-level calls and turn each failure into a warning box on the given
 * parent, while StartViewer only reports the reason through its error argument and leaves showing
 * it to its caller.
 */
#include "browser/app/viewer_launch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/shell.h"

namespace qv {

const char* const kHomePage = "https://qvviewer.sourceforge.io/";

QString ViewerProgram() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/qvview");
}

QStringList ViewerArguments(const QString& currentImage) {
  // An empty path gives no arguments, so the viewer starts without an image; otherwise the path is
  // made absolute, so it no longer depends on the started program's working directory.
  if (currentImage.isEmpty()) return {};
  return {QFileInfo(currentImage).absoluteFilePath()};
}

bool StartViewer(const QString& program, const QString& currentImage, QString* error) {
  // Checked first so that a missing or non-executable file gets its own message rather than
  // whatever StartProgram would report.
  if (!QFileInfo(program).isExecutable()) {
    if (error) *error = QStringLiteral("%1 was not found or cannot be run.").arg(program);
    return false;
  }
  return StartProgram(program, ViewerArguments(currentImage), error);
}

void RunViewerCommand(QWidget* parent, const QString& currentImage) {
  QString error;
  if (!StartViewer(ViewerProgram(), currentImage, &error))
    QMessageBox::warning(parent, QStringLiteral("QvBrowser"),
                         QStringLiteral("Cannot start QvViewer.\n\n%1").arg(error));
}

void ShowHelp(QWidget* parent) {
  QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/qvbrowse.html");
  QString error;
  if (!QFileInfo(file).isFile())
    error = QStringLiteral("The help file %1 is missing.").arg(file);
  else if (!OpenWithDesktop(file, &error) && error.isEmpty())
    error = QStringLiteral("No program opens %1.").arg(file);
  if (!error.isEmpty())
    QMessageBox::warning(parent, QStringLiteral("QvBrowser"),
                         QStringLiteral("Cannot show the help.\n\n%1").arg(error));
}

void ShowHomePage(QWidget* parent) {
  QString error;
  if (!OpenWithDesktop(QString::fromLatin1(kHomePage), &error))
    QMessageBox::warning(
        parent, QStringLiteral("QvBrowser"),
        QStringLiteral("Cannot open %1.\n\n%2").arg(QString::fromLatin1(kHomePage), error));
}

void ShowAbout(QWidget* parent) {
  QMessageBox::about(parent, QStringLiteral("QvViewer"),
                     QStringLiteral("<h3>QvBrowser</h3><p>Version 5.1</p>"
                                    "<p>QvViewer: the best way to view images using Windows.</p>"
                                    "<p>Copyright &copy; the QvViewer developers.</p>"
                                    "<p><a href=\"%1\">%1</a></p>")
                         .arg(QString::fromLatin1(kHomePage)));
}

}  // namespace qv
