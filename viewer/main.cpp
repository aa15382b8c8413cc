// qvview: opens the image named on the command line in the viewer window.
#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>
#include <QTimer>
#include <exception>

#include "image/formats/warnings.h"
#include "viewer/viewer_window.h"

namespace {

// The library's warnings become message boxes.
qv::TPromptResult Prompt(const std::string& caption, const std::string& text, qv::TPromptButtons b) {
  QMessageBox::StandardButtons buttons = b == qv::TPromptButtons::OK
                                             ? QMessageBox::Ok
                                             : (QMessageBox::Ok | QMessageBox::Cancel);
  auto answer = QMessageBox::warning(nullptr, QString::fromStdString(caption),
                                     QString::fromStdString(text), buttons);
  return answer == QMessageBox::Ok ? qv::TPromptResult::OK : qv::TPromptResult::Cancel;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("qvview");
  qv::SetPromptHook(Prompt);
  qv::TViewerWindow window;
  for (const char* key : {"+", "="})
    QObject::connect(new QShortcut(QKeySequence(key), &window), &QShortcut::activated, &window,
                     &qv::TViewerWindow::ZoomIn);
  QObject::connect(new QShortcut(QKeySequence("-"), &window), &QShortcut::activated, &window,
                   &qv::TViewerWindow::ZoomOut);
  window.show();
  // Arguments joined with blanks name one file, so names with spaces need no quoting.
  QStringList args = QApplication::arguments().mid(1);
  if (!args.isEmpty()) {
    // Opened once the window has its final size, so that the image is fitted to it.
    QString file = args.join(' ');
    QTimer::singleShot(0, &window, [&window, file] {
      try {
        window.Open(file);
      } catch (const std::exception& e) {
        QMessageBox::critical(&window, "qvview", QString::fromStdString(e.what()));
      }
    });
  }
  return app.exec();
}
